/*
 * Builds one row per table entry, a combo box with a label on its left, and writes each selected
 * index straight into the shared settings tree. The component also listens to that tree. When one
 * modifier setting takes the other's current index, the other row is moved to the first one's
 * former index. The window only makes the rows fill it. The dialogue frames the window with a
 * logo, a title, a manual button and a painted border.
 */
#include "VK_PluginSettings.h"

#include "VK_StyleSheet.h"
#include "seams/VK_BuiltInFiles.h"
#include "seams/VK_DesktopActions.h"

namespace vantik::gui
{
PluginSettingsComponent::PluginSettingsComponent (std::shared_ptr<juce::ValueTree> settings, const std::vector<Setting>& table)
    : settingsTree (std::move (settings))
{
    for (const auto& setting : table)
    {
        // Each row lives on the heap, so the reference captured by its onChange lambda stays valid
        // while the vector grows and moves its pointers.
        auto row = std::make_unique<DropdownOption>();
        auto& r = *row;
        r.property = setting.id;

        addAndMakeVisible (r.comboBox);
        r.comboBox.addItemList (setting.choices, 1);
        r.comboBox.setJustificationType (juce::Justification::centredLeft);

        r.label.setText (setting.label + ":", juce::dontSendNotification);
        r.label.setJustificationType (juce::Justification::centredRight);
        r.label.attachToComponent (&r.comboBox, true);

        // With no tree, -1 leaves the box showing no item.
        r.currentIndex = settingsTree != nullptr ? (int) settingsTree->getProperty (setting.id) : -1;
        r.comboBox.setSelectedItemIndex (r.currentIndex, juce::dontSendNotification);

        // The callback is hooked only after the first selection, which also sends no notification,
        // so building the rows never writes back to the tree.
        r.comboBox.onChange = [this, &r] { rowChanged (r); };
        rows.push_back (std::move (row));
    }

    // The listener is added after every row exists, so findRow in valueTreePropertyChanged can see
    // both modifier rows.
    if (settingsTree != nullptr)
        settingsTree->addListener (this);
}

PluginSettingsComponent::~PluginSettingsComponent()
{
    setLookAndFeel (nullptr);

    // Tree changes stop reaching this component before the rows are destroyed.
    if (settingsTree != nullptr)
        settingsTree->removeListener (this);

    while (! rows.empty())
        rows.pop_back();
}

void PluginSettingsComponent::rowChanged (DropdownOption& row)
{
    const auto index = row.comboBox.getSelectedItemIndex();

    // The tree's listeners (this component among them) hear the change before currentIndex moves.
    if (settingsTree != nullptr)
        settingsTree->setProperty (row.property, index, nullptr);

    // currentIndex moves only after the write, so the listener still reads this row's former
    // index. Example: macro holds 0 and stepped holds 2; the user sets macro to 2, the listener
    // finds stepped at 2 and moves it to 0, then macro's currentIndex becomes 2.
    row.currentIndex = index;
}

PluginSettingsComponent::DropdownOption* PluginSettingsComponent::findRow (const juce::Identifier& property) const
{
    for (const auto& row : rows)
        if (row->property == property)
            return row.get();

    return nullptr;
}

void PluginSettingsComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    const auto& macro = StateNodes::MacroAmountModifier;
    const auto& stepped = StateNodes::SteppedVCOTuneModifier;

    if (property != macro && property != stepped)
        return;

    auto* thisRow = findRow (property);
    auto* otherRow = findRow (property == macro ? stepped : macro);
    // A table may lack one of the two modifier rows, and then the rule does not apply.
    if (thisRow == nullptr || otherRow == nullptr)
        return;

    // The other setting takes this one's former modifier when the new value is the other's.
    const auto v = (int) tree.getProperty (property);
    // The change is sent async, so the other row's onChange and its own write to the tree run
    // after this row's rowChanged has updated currentIndex. That second write finds no clash and
    // goes no further.
    if (otherRow->currentIndex == v)
        otherRow->comboBox.setSelectedItemIndex (thisRow->currentIndex, juce::sendNotificationAsync);
}

void PluginSettingsComponent::resized()
{
    const auto w = getWidth();
    auto y = 0;
    auto remaining = getHeight();

    for (const auto& row : rows)
    {
        // Rows stack from the top, each box up to rowHeight tall with a 12-pixel gap, both cut
        // short when the height runs out. With height 50, the first box is 24 high, the second is
        // 14 with no gap, and any later box gets 0.
        const auto boxHeight = juce::jmin (remaining, rowHeight);
        // The box spans 45% of the width, starting from the middle.
        row->comboBox.setBounds (juce::roundToInt (0.5 * w), y, juce::roundToInt (0.45 * w), boxHeight);

        const auto afterBox = remaining - boxHeight;
        const auto gap = juce::jmin (afterBox, 12);
        y += boxHeight + gap;
        remaining = afterBox - gap;
    }
}

//==============================================================================
PluginSettingsWindow::PluginSettingsWindow (juce::AudioProcessor* p, std::shared_ptr<juce::ValueTree> settings,
                                            const std::vector<PluginSettingsComponent::Setting>& table)
    : processor (p), component (settings, table), settingsTree (settings)
{
    addAndMakeVisible (component);
}

void PluginSettingsWindow::resized()
{
    component.setBounds (getLocalBounds());
}

//==============================================================================
PluginSettingsDialogue::PluginSettingsDialogue (std::shared_ptr<juce::ValueTree> settings,
                                                std::vector<PluginSettingsComponent::Setting> table,
                                                juce::AudioProcessor* processor)
    : window (processor, settings, table)
{
    setLookAndFeel (&lookAndFeel);

    // Without a valid image, logo stays null and paint draws no logo.
    auto logoImage = BuiltInFiles::current().getImage (logoName);
    if (logoImage.isValid())
    {
        auto image = std::make_unique<juce::DrawableImage>();
        image->setImage (logoImage);
        logo = std::move (image);
    }

    titleLabel.setJustificationType (juce::Justification::topRight);
    titleLabel.setText (titleFor (processor), juce::dontSendNotification);
    addAndMakeVisible (titleLabel);

    manualButton.setButtonText ("Manual");
    manualButton.onClick = [] { DesktopActions::current().openUrl (manualAddress()); };
    addAndMakeVisible (manualButton);

    addAndMakeVisible (window);
}

PluginSettingsDialogue::~PluginSettingsDialogue()
{
    setLookAndFeel (nullptr);
}

juce::String PluginSettingsDialogue::titleFor (juce::AudioProcessor* processor)
{
    const auto format = juce::AudioProcessor::getWrapperTypeDescription (
        processor != nullptr ? processor->wrapperType : juce::AudioProcessor::wrapperType_Undefined);

    // Major and minor of the product's version ("1.0" of "1.0.0").
    const auto version = juce::StringArray::fromTokens (JucePlugin_VersionString, ".", {});
    // A version without a dot, such as "5", is shown whole; "2.3.1" gives "2.3".
    const auto shortVersion = version.size() >= 2 ? version[0] + "." + version[1] : juce::String (JucePlugin_VersionString);

    return juce::String (JucePlugin_Name) + " (" + format + ") - v" + shortVersion;
}

juce::URL PluginSettingsDialogue::manualAddress()
{
    // Always over https, whatever scheme the maker's address was written with.
    juce::String site (JucePlugin_ManufacturerWebsite);
    // Whatever comes before the first "://" is dropped and trailing slashes are trimmed, so the
    // path joins with exactly one slash.
    if (site.contains ("://"))
        site = site.fromFirstOccurrenceOf ("://", false, false);
    site = site.trimCharactersAtEnd ("/");

    return juce::URL ("https://" + site + "/user-manuals/" + juce::String (JucePlugin_Name));
}

void PluginSettingsDialogue::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto W = juce::jmax (w - 48, 0);
    const auto H = juce::jmin (juce::jmax (h - 48, 0), 100);

    const auto tw = juce::jmin (W, (int) (0.65 * W));
    const auto th = juce::jmin (H, (int) (0.3 * H));
    // For a 600 by 400 dialogue, W is 552 and H is 100. The title is then 358 by 30 at x 218, the
    // button is 89 by 28 under it at the right edge, and the rows start at y 134 with height 242.
    titleLabel.setBounds (24 + W - tw, 24, tw, th);

    const auto bw = juce::jmin (tw, (int) (0.25 * tw));
    const auto bh = juce::jmin (H - th, (int) (0.4 * (H - th)));
    manualButton.setBounds (24 + W - bw, 24 + th, bw, bh);

    const auto top = juce::jmin (h, 110);
    window.setBounds (24, top + 24, W, juce::jmax (h - top - 48, 0));
}

void PluginSettingsDialogue::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setColour (StyleSheet::Orange);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.005f * w);

    g.setColour (StyleSheet::DarkGrey);
    // The dark body is inset by 0.5% of the width on every side, the vertical sides too, which
    // leaves the orange as a border.
    g.fillRoundedRectangle (0.005f * w, 0.005f * w, w - 0.01f * w, h - 0.01f * w, 0.01f * w);

    if (logo != nullptr)
    {
        const auto logoArea = juce::Rectangle<float> (24.0f, 24.0f, 0.25f * (float) juce::jmax (getWidth() - 48, 0),
                                                      (float) juce::jmin (juce::jmax (getHeight() - 48, 0), 100));
        logo->drawWithin (g, logoArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::yTop, 1.0f);
    }
}
} // namespace vantik::gui
