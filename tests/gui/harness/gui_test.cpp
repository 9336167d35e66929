// gui_test.cpp - event pumping, the message-box recorder and the ways the
// tests create the main window.
#include "gui_test.h"

#include <deque>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "mainframe_test_access.h"

namespace gui_test {

namespace {

// Message boxes in the order they were raised, and the answers queued for them, used front first.
std::vector<MessageBoxRecord> g_messageBoxes;
std::deque<int> g_answers;

// Records every message box and answers it without showing it; lets every
// other modal dialog run.
class MessageBoxHook : public wxModalDialogHook {
protected:
    // Returning wxID_NONE lets any dialog that is not a message box show as usual. A message box
    // is recorded and never shown, and ShowModal returns the next queued answer, or wxID_OK when
    // the queue is empty.
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (box == nullptr)
            return wxID_NONE;
        g_messageBoxes.push_back(
            {box->GetTitle(), box->GetMessage(), box->GetMessageDialogStyle()});
        if (g_answers.empty())
            return wxID_OK;
        const int answer = g_answers.front();
        g_answers.pop_front();
        return answer;
    }

    void Exit(wxDialog*) override {}
};

} // namespace

void InstallMessageBoxHook()
{
    // A single static hook lives for the whole program run.
    static MessageBoxHook hook;
    hook.Register();
}

// Stops before the tenth round once idle handling asks for no more and no events are pending.
void PumpEvents()
{
    // A few rounds: handling an event may queue the next one.
    for (int round = 0; round < 10; ++round) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        if (!wxTheApp->ProcessIdle() && !wxTheApp->HasPendingEvents())
            break;
    }
}

wxImage ClientPixels(wxWindow* window)
{
    wxClientDC dc(window);
    const wxSize size = dc.GetSize();
    // A window with no client area gives an empty image, as does a failed blit.
    if (size.x <= 0 || size.y <= 0)
        return wxImage();
    wxBitmap bitmap(size, 24);
    {
        // The memory DC's scope ends before ConvertToImage, so the bitmap has been released by the
        // DC before it is read.
        wxMemoryDC memory(bitmap);
        if (!memory.Blit(0, 0, size.x, size.y, &dc, 0, 0))
            return wxImage();
    }
    return bitmap.ConvertToImage();
}

// Pumps, then sleeps 1 ms, until the time is up. A value of zero or below pumps nothing.
void PumpEventsFor(int milliseconds)
{
    wxStopWatch watch;
    while (watch.Time() < milliseconds) {
        PumpEvents();
        wxMilliSleep(1);
    }
}

// On timeout the condition is checked once more, so a condition met during the last pump still
// returns true.
bool PumpUntil(const std::function<bool()>& done, int timeoutMilliseconds)
{
    wxStopWatch watch;
    while (!done()) {
        if (watch.Time() >= timeoutMilliseconds)
            return done();
        PumpEvents();
        wxMilliSleep(1);
    }
    return true;
}

const std::vector<MessageBoxRecord>& MessageBoxes()
{
    return g_messageBoxes;
}

void ClearMessageBoxes()
{
    g_messageBoxes.clear();
    g_answers.clear();
}

void QueueMessageBoxAnswer(int answer)
{
    g_answers.push_back(answer);
}

} // namespace gui_test

namespace {

// What the application's start-up passes to the main window.
const wxSize MAIN_WINDOW_SIZE(1024, 768);
const long MAIN_WINDOW_STYLE =
    wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX;

} // namespace

// Builds the window with CreateFrameAndControls on a default-constructed Mainframe rather than the
// argument constructor that CreateWithDiscovery uses, with the same size, style and title.
Mainframe* MainframeTestAccess::CreateWithoutDiscovery()
{
    auto* frame = new Mainframe();
    frame->CreateFrameAndControls(nullptr, ID_MAINFRAME, "tVLO Control Center", wxDefaultPosition,
                                  MAIN_WINDOW_SIZE, MAIN_WINDOW_STYLE);
    return frame;
}

Mainframe* MainframeTestAccess::CreateWithDiscovery()
{
    return new Mainframe(nullptr, ID_MAINFRAME, "tVLO Control Center", wxDefaultPosition,
                         MAIN_WINDOW_SIZE, MAIN_WINDOW_STYLE);
}

void MainframeTestAccess::Destroy(Mainframe* frame)
{
    // wxWidgets deletes a destroyed top-level window only at idle time, and the pump lets that
    // happen before this returns.
    frame->Destroy();
    gui_test::PumpEvents();
}
