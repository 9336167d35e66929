// The harness itself: message boxes are recorded and answered without
// showing, and a wx assertion fails the test that raised it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/msgdlg.h>

#include "gui_test.h"

namespace {

TEST(GuiHarnessTest, RecordsAndAnswersMessageBoxesInOrder)
{
    gui_test::ClearMessageBoxes();
    gui_test::QueueMessageBoxAnswer(wxID_NO);
    EXPECT_EQ(wxMessageBox("first text", "First", wxYES_NO | wxCENTRE), wxNO);
    // The queue is used up: the next box gets wxID_OK.
    EXPECT_EQ(wxMessageBox("second text", "Second", wxOK | wxCENTRE), wxOK);

    const auto& boxes = gui_test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "First");
    EXPECT_EQ(boxes[0].message, "first text");
    EXPECT_TRUE(boxes[0].style & wxYES_NO);
    EXPECT_EQ(boxes[1].caption, "Second");
    EXPECT_TRUE(boxes[1].style & wxOK);
    gui_test::ClearMessageBoxes();
    EXPECT_TRUE(gui_test::MessageBoxes().empty());
}

TEST(GuiHarnessTest, AWxAssertionFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(wxFAIL_MSG("checked by the harness"), "checked by the harness");
}

} // namespace
