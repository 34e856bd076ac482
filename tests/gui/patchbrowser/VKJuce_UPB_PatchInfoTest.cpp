// The patch information strip: following the library's selection, tag entries and the tag row's
// layout (gaps, overflow out of sight), the full notes on hover, and the label boxes' widths.

#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_Identifiers.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_LookAndFeel.h"
#include "VK_Shared_Lib/patchbrowser/VKJuce_UPB_PatchInfo.h"
#include "harness/GuiHarness.h"

#include <gtest/gtest.h>

namespace
{
// Sets the global font multiplier for one scope and puts it back to 1.0 on exit, even when an
// expectation inside fails.
struct FontScale
{
    explicit FontScale (float m) { UPB_StyleSheet::fontSizeMultiplier = m; }
    ~FontScale() { UPB_StyleSheet::fontSizeMultiplier = 1.0f; }
};

// Builds a patch node with a name and any further string properties, such as "types0" or "notes".
juce::ValueTree patchNode (const juce::String& name, std::initializer_list<std::pair<const char*, const char*>> props = {})
{
    juce::ValueTree node (MdlChildID);
    node.setProperty (nameID, name, nullptr);
    for (auto& [key, value] : props)
        node.setProperty (key, value, nullptr);
    return node;
}

struct InfoFixture : ::testing::Test
{
    InfoFixture()
    {
        info.setLookAndFeel (&lnf);
        info.setSize (1000, 100);
    }
    // The look-and-feel is detached here, before the members are destroyed in reverse order (info,
    // library, then lnf).
    ~InfoFixture() override { info.setLookAndFeel (nullptr); }

    void addAndSelect (juce::ValueTree node)
    {
        library.mdLib.appendChild (node, nullptr);
        // The node must already be in mdLib so that the library can find it by name when
        // selecting.
        library.selectPatch (node[nameID].toString(), true);
    }

    juce::StringArray tagTexts()
    {
        juce::StringArray texts;
        for (auto& b : info.tagBoxes)
            texts.add (b.getText());
        return texts;
    }

    VKJuce_UPB_LookAndFeel lnf;
    VKJuce_UPB_MDL_Manager library { nullptr, juce::File() };
    VKJuce_UPB_PatchInfo info { &library };
};
} // namespace

TEST_F (InfoFixture, ShowsTheSelectedPatchAndEmptiesOnAnyRemoval)
{
    EXPECT_EQ (info.nameCaption.getText(), "Patch Name");
    EXPECT_EQ (info.authorCaption.getText(), "Patch Author");
    EXPECT_EQ (info.notesCaption.getText(), "Patch Notes");
    EXPECT_EQ (info.tagsCaption.getText(), "Patch Tags");
    EXPECT_FALSE (info.fullNotes.isVisible());
    // The full-notes label is the last child, so it is painted above the tag row that it covers.
    EXPECT_EQ (info.getIndexOfChildComponent (&info.fullNotes), info.getNumChildComponents() - 1);

    addAndSelect (patchNode ("Glass Pad", { { "author", "Ana" }, { "notes", "Soft" }, { "category", "Pad" },
                                            { "types0", "Warm" }, { "timbres0", "Airy" } }));
    EXPECT_EQ (info.nameValue.getText(), "Glass Pad");
    EXPECT_EQ (info.authorValue.getText(), "Ana");
    EXPECT_EQ (info.notesValue.getText(), "Soft");
    EXPECT_EQ (info.fullNotes.getText(), "Soft");
    EXPECT_EQ (tagTexts()[0], "Pad");
    // The second tag entry comes from the unnumbered "types" property, which this node does not
    // have, so the box stays empty.
    EXPECT_EQ (tagTexts()[1], "");
    EXPECT_EQ (tagTexts()[2], "Warm");
    EXPECT_EQ (tagTexts()[3], "Airy");

    // An event for a node that is not selected changes nothing.
    auto other = patchNode ("Other", { { "author", "Bo" } });
    // "other" is not the selection, so the strip ignores it.
    info.nodeSelected (other);
    EXPECT_EQ (info.nameValue.getText(), "Glass Pad");

    // A removal (of any node) empties the strip; the full notes keep their text.
    info.nodeRemoved (other);
    EXPECT_EQ (info.nameValue.getText(), "");
    EXPECT_EQ (info.authorValue.getText(), "");
    EXPECT_EQ (info.notesValue.getText(), "");
    EXPECT_EQ (tagTexts().joinIntoString (""), "");
    EXPECT_EQ (info.fullNotes.getText(), "Soft");
}

TEST (VKJuce_UPB_PatchInfo, TagEntriesAreOrderedCleanedAndCappedAtTwenty)
{
    // Each entry is trimmed and its commas become spaces: " Bass, " gives "Bass", ",Dark ,Deep"
    // gives "Dark Deep", and the missing unnumbered types gives "".
    auto node = patchNode ("P", { { "category", " Bass, " }, { "types3", ",Dark ,Deep" }, { "timbres1", "  Gritty  " } });
    EXPECT_EQ (VKJuce_UPB_PatchInfo::tagEntriesOf (node), (juce::StringArray { "Bass", "", "Dark Deep", "Gritty" }));

    // Category, the unnumbered types, ten types and ten timbres make 22 entries; 20 are shown.
    auto full = patchNode ("Full", { { "category", "Lead" } });
    for (int i = 0; i < 10; ++i)
    {
        full.setProperty ("types" + juce::String (i), "T" + juce::String (i), nullptr);
        full.setProperty ("timbres" + juce::String (i), "M" + juce::String (i), nullptr);
    }
    const auto entries = VKJuce_UPB_PatchInfo::tagEntriesOf (full);
    // Entry order is category (0), unnumbered types (1), T0 to T9 (2 to 11), then M0 to M9 (12 to
    // 21).
    ASSERT_EQ (entries.size(), 22);
    EXPECT_EQ (entries[21], "M9");

    VKJuce_UPB_MDL_Manager library (nullptr, juce::File());
    VKJuce_UPB_PatchInfo info (&library);
    // The very wide panel keeps every box in sight, so only the cap of 20 limits what is shown.
    info.setSize (100000, 100);
    info.setDisplay (full);
    // The last shown box, index 19, holds entry 19, which is M7; M8 and M9 are dropped.
    EXPECT_EQ (info.tagBoxes[19].getText(), "M7");
}

TEST_F (InfoFixture, TagRowLeavesTenPixelGapsAndSendsWhatDoesNotFitOutOfSight)
{
    // No category: an empty first box, then the 10-pixel gap of the empty "types" entry.
    addAndSelect (patchNode ("Gap", { { "types0", "Warm" }, { "types1", "Bright" } }));
    auto& boxes = info.tagBoxes;
    // The tag row starts at x 300. The empty category box gets width 0, but the empty types box
    // still takes the 10-pixel gap.
    EXPECT_EQ (boxes[0].getBounds(), juce::Rectangle<int> (300, 70, 0, 25));
    EXPECT_EQ (boxes[1].getBounds(), juce::Rectangle<int> (300, 70, 10, 25));
    for (int k : { 2, 3 })
    {
        EXPECT_EQ (boxes[(size_t) k].getX(), boxes[(size_t) k - 1].getRight());
        // Each later box touches its neighbour and is as wide as its background plus 10, the gap.
        EXPECT_EQ (boxes[(size_t) k].getWidth(), (int) (boxes[(size_t) k].returnBackgroundWidth() + 10.0f));
    }

    // Many long tags: the first box that would cross the right edge and all after it go out of sight.
    auto many = patchNode ("Many", { { "category", "Category" } });
    for (int i = 0; i < 10; ++i)
        many.setProperty ("types" + juce::String (i), "A rather long tag " + juce::String (i), nullptr);
    addAndSelect (many);
    int firstHidden = -1;
    for (int k = 1; k < VKJuce_UPB_PatchInfo::numTagBoxes; ++k)
    {
        const auto& box = boxes[(size_t) k];
        // A box out of sight is moved to (2000, 200) with zero size, not just made invisible.
        if (box.getX() == 2000)
        {
            if (firstHidden < 0)
                firstHidden = k;
            EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (2000, 200, 0, 0)) << k;
        }
        else
        {
            // After the first hidden box, every later box must be hidden too; no shorter tag is
            // fitted into the space left over.
            EXPECT_EQ (firstHidden, -1) << "a box after a hidden one is placed again: " << k;
            EXPECT_LE (box.getRight(), 1000) << k;
        }
    }
    ASSERT_GT (firstHidden, 1);
    const auto& last = boxes[(size_t) firstHidden - 1];
    // Confirms that the first hidden box would not fit: the previous right edge plus its width and
    // gap go past 1000.
    EXPECT_GT ((float) last.getRight() + boxes[(size_t) firstHidden].returnBackgroundWidth() + 10.0f, 1000.0f);
}

TEST_F (InfoFixture, FixedLabelsTakeTheirShareOfThePanel)
{
    // An odd size checks the rounding. The name column starts at 25 and is 275 wide, and the tag
    // caption starts at the notes column's x of 300.
    info.setSize (1001, 101);
    EXPECT_EQ (info.nameCaption.getBounds(), juce::Rectangle<int> (25, 0, 275, 20));
    EXPECT_EQ (info.nameValue.getBounds(), juce::Rectangle<int> (25, 20, 275, 25));
    EXPECT_EQ (info.notesValue.getBounds(), juce::Rectangle<int> (300, 20, 551, 25));
    // The full notes start at y 10 and reach 106, covering the tag row under the one-line notes
    // value.
    EXPECT_EQ (info.fullNotes.getBounds(), juce::Rectangle<int> (300, 10, 551, 96));
    EXPECT_EQ (info.authorValue.getBounds(), juce::Rectangle<int> (25, 71, 275, 25));
    EXPECT_EQ (info.tagsCaption.getBounds(), juce::Rectangle<int> (300, 51, 400, 20));
}

TEST_F (InfoFixture, HoveringNotesTooWideShowsThemWholeInPlaceOfTheTags)
{
    juce::Component* const tagRow[] = { &info.tagsCaption, &info.tagBoxes[0], &info.tagBoxes[19] };
    // Returns true only if the caption and the first and last tag boxes are all visible.
    auto tagsShown = [&] {
        for (auto* c : tagRow)
            if (! c->isVisible())
                return false;
        return true;
    };

    for (bool wide : { false, true })
    {
        // "word " repeated 200 times is 1000 characters, far wider than the 551-pixel notes box.
        // "Short" fits in it.
        const juce::String notes = wide ? juce::String::repeatedString ("word ", 200) : juce::String ("Short");
        addAndSelect (patchNode (wide ? "Wide" : "Narrow", { { "notes", notes.toRawUTF8() } }));

        // A synthetic event whose source is the notes value, passed straight to its enter and exit
        // handlers.
        const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                             0.0f, 0.0f, &info.notesValue, &info.notesValue, juce::Time(), {}, juce::Time(),
                                             0, false);
        info.notesValue.mouseEnter (event);
        EXPECT_EQ (info.fullNotes.isVisible(), wide);
        EXPECT_EQ (tagsShown(), ! wide);
        if (wide)
        {
            // getComponentAt finds nothing in a component that is not visible, so the strip is
            // made visible before the hit test.
            info.setVisible (true);
            // The full notes cover the notes value, yet the hit test reaches the notes value, so
            // the overlay lets the mouse through.
            EXPECT_EQ (info.getComponentAt (info.notesValue.getBounds().getCentre()), &info.notesValue)
                << "the full notes let the mouse through to the notes below";
        }

        info.notesValue.mouseExit (event);
        EXPECT_FALSE (info.fullNotes.isVisible());
        EXPECT_TRUE (tagsShown());
    }
}

TEST (InfoLabel, BackgroundFollowsTheTextAndTheFontScale)
{
    InfoLabel label;
    label.setFont (juce::Font (20.0f));
    // An empty text gives a width of 0, not the 10-pixel padding alone.
    EXPECT_EQ (label.returnBackgroundWidth(), 0.0f);

    label.setText ("Warm", juce::dontSendNotification);
    const auto textWidth = juce::Font (20.0f).getStringWidthFloat ("Warm");
    for (float m : { 1.0f, 1.3f })
    {
        FontScale scale (m);
        // Width is (text width + 10) times the multiplier, for example (w + 10) * 1.3 at the
        // larger scale.
        EXPECT_NEAR (label.returnBackgroundWidth(), (textWidth + 10.0f) * m, 1e-3f);
    }

    // The box: the sheet's background brightened by 0.1, 15 % to 85 % of the height, as wide as computed.
    VKJuce_UPB_LookAndFeel lnf;
    label.setLookAndFeel (&lnf);
    // A transparent text colour leaves only the background box in the rendered image.
    label.setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
    label.setSize (300, 40);
    const auto image = krvgui::render (label);
    const auto box = juce::Colour (0xff383838).brighter (0.1f);
    const auto w = (int) label.returnBackgroundWidth();
    // The rectangle covers y 7 to 33, inside 6 to 34 (15 % and 85 % of 40), one pixel in from each
    // edge, and it stops short of the computed width.
    EXPECT_TRUE (krvgui::isUniform (image, { 0, 7, w - 1, 26 }, box));
    // Just past the computed width the image is fully transparent, and so is row 3 above the box.
    EXPECT_EQ (image.getPixelAt (w + 2, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 3).getAlpha(), 0);
    label.setLookAndFeel (nullptr);
}
