// gui_test_main.cpp - main() of every GUI test executable: starts a wx
// application on the display (Xvfb in the test runs), then runs the tests
// inside an active event loop so that timers, pending events and modal
// dialogs behave as in the program.
#include <cstdio>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/gifdecod.h>
#include <wx/image.h>

#include "gui_test.h"

namespace {

class GuiTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// A wx assertion is a fault of the code under test: fail the running test
// instead of showing the library's assertion dialog.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion in " << func << ": " << cond << " " << msg;
}

} // namespace

namespace gui_test {
void InstallMessageBoxHook(); // gui_test.cpp
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // GTK starts threads of its own; a forked child must re-execute.
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "GUI tests: cannot start the GUI library (no display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    // The same image handlers as the application registers.
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);
    wxSetAssertHandler(FailOnAssert);
    gui_test::InstallMessageBoxHook();

    int result = 0;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator activate(&loop);
        result = RUN_ALL_TESTS();
        gui_test::PumpEvents();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
