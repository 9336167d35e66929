/*
 * Starts Google Benchmark and the GUI library with an application whose OnInit does nothing, so
 * the benchmark drives the windows itself; the destructor shuts both down, the GUI library only
 * when it started.
 */
#include "gui_bench_session.h"

#include <cstdio>

#include <benchmark/benchmark.h>
#include <wx/app.h>

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

GuiBenchSession::GuiBenchSession(int& argc, char** argv, const char* name)
{
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    m_started = wxEntryStart(argc, argv);
    if (m_started)
        wxTheApp->CallOnInit();
    else
        std::fprintf(stderr, "%s: cannot start the GUI library (no display?)\n", name);
}

GuiBenchSession::~GuiBenchSession()
{
    benchmark::Shutdown();
    if (!m_started)
        return;
    // Called by hand, before wxEntryCleanup, to match the CallOnInit in the constructor.
    wxTheApp->OnExit();
    wxEntryCleanup();
}
