// The progress window: its controls, how AddTask joins texts, and which bus
// messages reach it.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui_test.h"
#include "message_bus.h"
#include "progress_dlg.h"
#include "window_ids.h"

namespace {

class ProgressDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        parent_ = new wxFrame(nullptr, wxID_ANY, "parent", wxDefaultPosition, wxSize(400, 300));
        dialog_ = new TalveroBoardProgressDlg;
        dialog_->Create(parent_, ID_PROGRESS_DIALOG, "Talvero Board Setup Progress",
                        wxDefaultPosition, wxSize(315, 160),
                        wxCAPTION | wxSYSTEM_MENU | wxTAB_TRAVERSAL);
    }

    void TearDown() override
    {
        delete dialog_;
        parent_->Destroy();
        gui_test::PumpEvents();
    }

    wxFrame* parent_ = nullptr;
    TalveroBoardProgressDlg* dialog_ = nullptr;
};

TEST_F(ProgressDlgTest, CreatesCaptionAndReadOnlyListAtFixedPositionsHidden)
{
    EXPECT_FALSE(dialog_->IsShown());
    EXPECT_EQ(dialog_->GetId(), ID_PROGRESS_DIALOG);
    EXPECT_EQ(dialog_->GetTitle(), "Talvero Board Setup Progress");
    EXPECT_TRUE(dialog_->GetIcon().IsOk());
    // Neither resizable nor closable from its title bar.
    EXPECT_FALSE(dialog_->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(dialog_->HasFlag(wxCLOSE_BOX));
    EXPECT_TRUE(dialog_->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));

    auto* panel = wxDynamicCast(dialog_->FindWindow(ID_PROGRESS_PANEL), wxPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetParent(), dialog_);

    auto* caption = wxDynamicCast(panel->FindWindow(wxID_STATIC), wxStaticText);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetLabel(), "Task list:");
    EXPECT_EQ(caption->GetPosition(), wxPoint(5, 5));

    auto* list = wxDynamicCast(panel->FindWindow(ID_PROGRESS_TASK_LIST), wxTextCtrl);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetPosition(), wxPoint(5, 25));
    EXPECT_EQ(list->GetSize(), wxSize(300, 100));
    EXPECT_TRUE(list->IsMultiLine());
    EXPECT_FALSE(list->IsEditable());
    EXPECT_TRUE(list->GetValue().empty());
}

// One step of a scenario: a text with its flag, or ClearTasks.
struct Step {
    const char* text; // nullptr: ClearTasks
    bool sameLine;
};

struct AddTaskCase {
    const char* name;
    std::vector<Step> steps;
    const char* expected;
};

TEST_F(ProgressDlgTest, AddTaskJoinsTextsByTheirFlags)
{
    const Step clear{nullptr, false};
    const AddTaskCase cases[] = {
        {"same-line text on a fresh list starts the first line", {{"Success", true}}, "Success"},
        {"two new-line texts", {{"A", false}, {"B", false}}, "A\nB"},
        {"same-line text joins with nothing in between",
         {{"Board 0", false}, {"Success", true}},
         "Board 0Success"},
        {"a blank only if the text brings it",
         {{"Searching", false}, {" 3 board(s)", true}},
         "Searching 3 board(s)"},
        {"empty new-line text adds an empty line", {{"A", false}, {"", false}}, "A\n"},
        {"first text after ClearTasks gets no line break",
         {{"A", false}, {"B", false}, clear, {"C", false}, {"D", true}},
         "CD"},
        {"same-line first text after ClearTasks", {{"A", false}, clear, {"B", true}}, "B"},
    };
    for (const AddTaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialog_->ClearTasks();
        for (const Step& step : c.steps) {
            if (step.text == nullptr)
                dialog_->ClearTasks();
            else
                dialog_->AddTask(step.text, step.sameLine);
        }
        EXPECT_EQ(dialog_->GetTasksText(), c.expected);
    }
}

TEST_F(ProgressDlgTest, TaskListShowsNoCaret)
{
    dialog_->Show(true);
    dialog_->AddTask("Searching for Talvero boards...", false);
    gui_test::PumpEvents();
    // The list is a GtkTextView inside a GtkScrolledWindow.
    auto* list = wxDynamicCast(dialog_->FindWindow(ID_PROGRESS_TASK_LIST), wxTextCtrl);
    ASSERT_NE(list, nullptr);
    GtkWidget* view = gtk_bin_get_child(GTK_BIN(list->GetHandle()));
    ASSERT_TRUE(GTK_IS_TEXT_VIEW(view));
    EXPECT_FALSE(gtk_text_view_get_cursor_visible(GTK_TEXT_VIEW(view)));
}

TEST_F(ProgressDlgTest, ProgressMessagesFollowTheirLineFlag)
{
    struct Case {
        int lineMode;
        const char* expected;
    };
    // Only 1 continues the line; 0, 2 and any other value start a new one.
    const Case cases[] = {{PROGRESS_NEW_LINE, "Step\nnext"},
                          {PROGRESS_SAME_LINE, "Stepnext"},
                          {2, "Step\nnext"},
                          {-1, "Step\nnext"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineMode);
        dialog_->ClearTasks();
        dialog_->AddTask("Step", false);
        MessageBus::Get().PostProgress("next", c.lineMode);
        // A message that follows soon after another waits for the bus's
        // next batch.
        EXPECT_TRUE(gui_test::PumpUntil([&] { return dialog_->GetTasksText() != "Step"; }));
        EXPECT_EQ(dialog_->GetTasksText(), c.expected);
    }
}

TEST_F(ProgressDlgTest, OnlyTheProgressTopicReachesIt)
{
    for (int topic = TOPIC_VIDEO_DETECTED; topic <= TOPIC_FRAME_READY; ++topic)
        MessageBus::Get().Post(topic, PROGRESS_NEW_LINE, "not progress", 0);
    gui_test::PumpEvents();
    EXPECT_TRUE(dialog_->GetTasksText().empty());

    // Texts handled while hidden are there when the window shows again.
    MessageBus::Get().PostProgress("while hidden", PROGRESS_NEW_LINE);
    EXPECT_TRUE(gui_test::PumpUntil([&] { return !dialog_->GetTasksText().empty(); }));
    dialog_->Show(true);
    EXPECT_EQ(dialog_->GetTasksText(), "while hidden");
}

TEST_F(ProgressDlgTest, DeletedWindowGetsNoMoreProgress)
{
    // Queued for the window, then the window goes: the queue goes with it.
    MessageBus::Get().PostProgress("queued", PROGRESS_NEW_LINE);
    delete dialog_;
    dialog_ = nullptr;
    // Posted after the delete: the bus must not queue it for the dead window.
    MessageBus::Get().PostProgress("after delete", PROGRESS_NEW_LINE);
    gui_test::PumpEvents();

    // The window's replacement only sees what is posted after it subscribed.
    dialog_ = new TalveroBoardProgressDlg;
    dialog_->Create(parent_, ID_PROGRESS_DIALOG, "again", wxDefaultPosition, wxSize(315, 160),
                    wxCAPTION | wxSYSTEM_MENU | wxTAB_TRAVERSAL);
    gui_test::PumpEvents();
    EXPECT_TRUE(dialog_->GetTasksText().empty());
}

} // namespace
