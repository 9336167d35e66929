// The About box: its texts, its size fitted to the sizer, and both ways of
// closing it, directly and through Help, About.
#include <functional>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "about_dlg.h"
#include "gui_test.h"
#include "mainframe_test_access.h"
#include "window_ids.h"

// Hands the tests the About box's control pointers. Each getter returns the member as stored, so
// the pointer is only usable while that About lives.
struct AboutTestAccess {
    static wxStaticText* VersionText(About& about) { return about.m_versionText; }
    static wxStaticText* CompanyText(About& about) { return about.m_companyText; }
    static wxStaticText* RightsText(About& about) { return about.m_rightsText; }
    static wxButton* OkButton(About& about) { return about.m_okButton; }
};

namespace {

// Every test creates the box with this style. It has no resize border.
const long ABOUT_STYLE = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

// The About box that is up now, if any.
About* OpenAbout()
{
    // Scans the top-level windows and returns the first About found, or nullptr when none is up.
    // The Help, About test uses the nullptr to see that the box is gone.
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* about = dynamic_cast<About*>(window))
            return about;
    }
    return nullptr;
}

// Runs `whileUp` on the About box once its modal run has begun; `whileUp`
// must close it.
void WhenAboutIsUp(std::function<void(About&)> whileUp)
{
    // CallAfter queues the lambda on the event loop, so it runs only once ShowModal has started
    // that loop. Run at once, it would find no modal box. The lambda holds whileUp by value, so it
    // outlives this call.
    wxTheApp->CallAfter([whileUp] {
        About* about = OpenAbout();
        ASSERT_NE(about, nullptr);
        ASSERT_TRUE(about->IsModal());
        whileUp(*about);
    });
}

void ClickOk(About& about)
{
    wxButton* ok = AboutTestAccess::OkButton(about);
    // Builds the event a real click sends, with the button's id and object, so the dialog's own
    // handler decides the outcome.
    wxCommandEvent click(wxEVT_BUTTON, ok->GetId());
    click.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(click);
}

// What the title bar's close box does.
void CloseBox(About& about)
{
    // Close(false) sends a close event that may be vetoed, as the title bar's close box does.
    about.Close(false);
}

TEST(AboutTest, ShowsThreeCentredLinesAndTheDefaultButtonOnWhite)
{
    About about(nullptr, ID_ABOUT_DIALOG, "About tVLO Control Center", wxDefaultPosition,
                wxSize(275, 200), ABOUT_STYLE);
    const wxColour white(255, 255, 255);
    EXPECT_EQ(about.GetBackgroundColour(), white);
    EXPECT_TRUE(about.HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
    EXPECT_TRUE(about.GetIcon().IsOk());

    wxStaticText* lines[] = {AboutTestAccess::VersionText(about),
                             AboutTestAccess::CompanyText(about),
                             AboutTestAccess::RightsText(about)};
    // Only the first line's text is fixed here; the other two need only be non-empty.
    EXPECT_EQ(lines[0]->GetLabel(), "TalveroDVR Control Center v1.0.0.31931");
    for (wxStaticText* line : lines) {
        SCOPED_TRACE(line->GetLabel());
        EXPECT_FALSE(line->GetLabel().empty());
        EXPECT_EQ(line->GetId(), wxID_STATIC);
        EXPECT_TRUE(line->HasFlag(wxALIGN_CENTRE_HORIZONTAL));
        EXPECT_TRUE(line->HasFlag(wxST_NO_AUTORESIZE));
        // The box keeps its width whatever the text, and the text fits in it.
        EXPECT_EQ(line->GetSize().x, 260);
        // The label is measured in the line's own font and must fit in the fixed 260 pixels.
        EXPECT_LE(line->GetTextExtent(line->GetLabel()).x, 260);
    }
    // A one-character label checks wxST_NO_AUTORESIZE: the width stays 260 instead of shrinking to
    // the text.
    lines[0]->SetLabel("x");
    EXPECT_EQ(lines[0]->GetSize().x, 260);

    wxButton* ok = AboutTestAccess::OkButton(about);
    EXPECT_EQ(ok->GetId(), ID_ABOUT_OK);
    EXPECT_EQ(ok->GetLabel(), "OK");
    EXPECT_EQ(about.GetDefaultItem(), ok);
    EXPECT_EQ(ok->GetBackgroundColour(), white);
}

TEST(AboutTest, SizeComesFromTheSizerNotFromTheCreationSize)
{
    About about(nullptr, ID_ABOUT_DIALOG, "About tVLO Control Center", wxDefaultPosition,
                wxSize(275, 200), ABOUT_STYLE);
    const wxSize client = about.GetClientSize();
    // The client size is the sizer's minimum, not the 275x200 passed at creation.
    EXPECT_EQ(client, about.GetSizer()->GetMinSize());
    // One column: the 260-pixel texts with 5 pixels on every side.
    EXPECT_EQ(client.x, 270);

    wxStaticText* version = AboutTestAccess::VersionText(about);
    wxStaticText* company = AboutTestAccess::CompanyText(about);
    wxStaticText* rights = AboutTestAccess::RightsText(about);
    wxButton* ok = AboutTestAccess::OkButton(about);
    EXPECT_EQ(version->GetPosition(), wxPoint(5, 5));
    // GetBottom is the last pixel row, so +1 gives the next row and +10 the gap. For example, a
    // line at y 5 and 13 high ends at 17, so the next one starts at 28.
    EXPECT_EQ(company->GetPosition().y, version->GetRect().GetBottom() + 1 + 10);
    EXPECT_EQ(rights->GetPosition().y, company->GetRect().GetBottom() + 1 + 10);
    EXPECT_EQ(ok->GetPosition().y, rights->GetRect().GetBottom() + 1 + 10);
    // Integer division rounds an odd leftover width down.
    EXPECT_EQ(ok->GetPosition().x, (client.x - ok->GetSize().x) / 2);
    EXPECT_EQ(client.y, ok->GetRect().GetBottom() + 1 + 5);
}

TEST(AboutTest, OkAndCloseBoxBothEndTheModalRunAsCancel)
{
    // Each way of closing gets a fresh box. Both functions decay to the same pointer type, so one
    // initializer list holds them.
    for (const auto& close : {ClickOk, CloseBox}) {
        About about(nullptr, ID_ABOUT_DIALOG, "About tVLO Control Center", wxDefaultPosition,
                    wxSize(275, 200), ABOUT_STYLE);
        WhenAboutIsUp(close);
        // ShowModal returns only after the queued lambda has closed the box.
        EXPECT_EQ(about.ShowModal(), wxID_CANCEL);
        EXPECT_FALSE(about.IsShown());
    }
}

TEST(AboutTest, HelpAboutShowsAFreshBoxEachTime)
{
    // The frame must be handed back through Destroy at the end.
    Mainframe* frame = MainframeTestAccess::CreateWithoutDiscovery();
    for (const auto& close : {ClickOk, CloseBox}) {
        bool shown = false;
        WhenAboutIsUp([&shown, frame, close](About& about) {
            shown = true;
            EXPECT_EQ(about.GetParent(), frame);
            EXPECT_EQ(about.GetId(), ID_ABOUT_DIALOG);
            EXPECT_EQ(about.GetTitle(), "About tVLO Control Center");
            EXPECT_EQ(AboutTestAccess::VersionText(about)->GetLabel(),
                      "TalveroDVR Control Center v1.0.0.31931");
            close(about);
        });
        wxCommandEvent menu(wxEVT_MENU, ID_MENU_ABOUT);
        // The handler runs synchronously, and its modal run drives the queued lambda, so shown is
        // set by the time this returns.
        frame->ProcessWindowEvent(menu);
        EXPECT_TRUE(shown);
        // The box lived only while the command ran.
        EXPECT_EQ(OpenAbout(), nullptr);
    }
    MainframeTestAccess::Destroy(frame);
}

} // namespace
