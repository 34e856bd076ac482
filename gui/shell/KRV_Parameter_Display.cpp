/*
 * Shows the last changed parameter's name and value, a macro mapping's amount, or the current
 * patch name, and turns typed text into a parameter value or macro amount. It listens to the patch
 * manager and its current patch, to each parameter except modulation sub-parameters, and to each
 * macro's mapping tree. A change reaches handleAsyncUpdate, which fills the labels and starts the
 * hold timer, and timerCallback later puts the patch name back. While a patch is being copied in,
 * ignoreChanges keeps its parameter changes off the display until pollPatchLoad finds no undo or
 * redo running.
 */
#include "KRV_Parameter_Display.h"

#include "PluginProcessor.h"
#include "VK_Shared_Lib/parameters/VK_MacroManager.h"
#include "VK_Shared_Lib/parameters/VK_MacroProcessorParameter.h"
#include "VK_Shared_Lib/parameters/VK_NumberText.h"
#include "VK_Shared_Lib/parameters/VK_StateNodes.h"
#include "VK_Shared_Lib/parameters/VK_XModProcessorParameterGenerator.h"

#include <cmath>

namespace
{
const juce::Identifier metadataType { "metadata" };
const juce::Identifier nameProperty { "name" };

constexpr const char* displayTypeface = "Sintony";
// The label font is this fraction of the component's height; for example, 50 pixels high gives a
// 30-pixel font.
constexpr float fontHeightFactor = 0.6f;

/** Hold times the user can choose: 2 to 15 seconds. */
constexpr int shortestHoldMs = 2000, holdStepMs = 1000, lastHoldIndex = 13;

// Parameters of these two types are never followed by the display.
bool isModulationSubParameter (juce::RangedAudioParameter* p)
{
    return dynamic_cast<vantik::ModulatorParameterFloat*> (p) != nullptr
        || dynamic_cast<vantik::ModulatorParameterInt*> (p) != nullptr;
}

// Maps the stored modifier choice to the hint's key name; other values give an empty name, which
// leaves the hint as it was.
juce::String macroModifierName (int choice)
{
    switch (choice)
    {
        case 0: return "Cmd/Ctrl";
        case 1: return "Right";
        case 2: return "Alt";
        default: return {};
    }
}
} // namespace

KRV_Parameter_Display::KRV_Parameter_Display (juce::AudioProcessorValueTreeState& state, KRVAudioProcessor& p)
    : Parameter_Display (state),
      processor (p),
      patchManager (p.getPatchManager()),
      macroManager (p.getMacroManager()),
      undoManager (state.undoManager)
{
    addListeners();
    initLabelText();

    labelFont = displayFont (fontHeightFactor * (float) getHeight());

    valueLabel.onEdit = [this] { applyTypedValue(); };
    // pollPatchLoad returns false while an undo or redo is still running and true once the load is
    // over.
    patchLoadTimer.callback = [this] { return pollPatchLoad(); };
}

KRV_Parameter_Display::~KRV_Parameter_Display()
{
    removeListeners();
    patchLoadTimer.stopTimer();
}

juce::Font KRV_Parameter_Display::displayFont (float height) const
{
    juce::Font font (displayTypeface, 30.0f, juce::Font::plain);
    // The typeface is chosen at size 30 and then set to the wanted height, with a negative height
    // clamped to 0.
    font.setHeight (juce::jmax (0.0f, height));
    return font;
}

//==============================================================================
void KRV_Parameter_Display::addListeners()
{
    // The flag stops a second call from registering every listener twice.
    if (listening)
        return;
    listening = true;

    if (patchManager != nullptr)
    {
        if (! patchManager->isListening (this))
            patchManager->addListener (this, false);

        // The manager's own tree object: it keeps its listeners when the manager assigns it anew.
        patchManager->currentPatch.addListener (this);
    }

    for (const auto& child : treeState.state)
    {
        const auto id = child.getProperty (Constants::StateNodes::ParameterID).toString();
        auto* parameter = treeState.getParameter (id);

        if (parameter == nullptr || isModulationSubParameter (parameter))
            continue;

        treeState.addParameterListener (id, this);
        // The IDs are kept so that removeListeners removes exactly the parameters added here.
        followedParameterIDs.add (id);
    }

    // Through tree objects of our own: a macro keeps its mapping tree for life (restoring mappings
    // replaces the children), and these also tell a macro's mapping from any other tree.
    for (const auto& macroID : macroManager.getMacroIDs())
    {
        if (auto* macro = macroManager.getMacroParameter (macroID))
        {
            // Held by unique_ptr because a listener belongs to one ValueTree object, and the
            // objects must keep their addresses when the vector grows.
            macroMappingTrees.push_back (std::make_unique<juce::ValueTree> (macro->getMappingTree()));
            macroMappingTrees.back()->addListener (this);
        }
    }
}

void KRV_Parameter_Display::removeListeners()
{
    if (! listening)
        return;
    listening = false;

    if (patchManager != nullptr)
    {
        patchManager->removeListener (this);
        patchManager->currentPatch.removeListener (this);
    }

    for (const auto& id : followedParameterIDs)
        treeState.removeParameterListener (id, this);
    // Both lists are cleared so that a later addListeners starts afresh.
    followedParameterIDs.clear();

    for (auto& mappingTree : macroMappingTrees)
        mappingTree->removeListener (this);
    macroMappingTrees.clear();
}

void KRV_Parameter_Display::initLabelText()
{
    const auto name = patchManager != nullptr ? patchManager->currentMetadata.getProperty (nameProperty).toString()
                                              : juce::String();

    // If there is no patch manager or the patch has no name, the welcome text is shown instead.
    nameLabel.setText (name.isEmpty() ? welcomeText : name, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::left);
}

//==============================================================================
void KRV_Parameter_Display::handleAsyncUpdate()
{
    const ScopedIgnore ignore (ignoreChanges);

    auto* parameter = currentParameter.load();
    // Nothing has been announced yet, so the labels keep what they show.
    if (parameter == nullptr)
        return;

    juce::String name;
    if (auto* macro = dynamic_cast<vantik::MacroProcessorParameter*> (parameter))
    {
        // A macro announces its value again whenever one of its mappings changes, before or after
        // this display hears of the amount: an amount on show stays until the knob itself moves.
        if (showsMacroAmount && isMacroUnmovedSinceAmountShown (*macro))
        {
            keepShownParameter();
            return;
        }

        name = macro->getMappingTree().getProperty (vantik::MacroProcessorParameter::nameProperty).toString();
    }
    else
    {
        name = parameter->getName (50);
    }

    // Mod wheel movements are never shown; the display keeps the parameter it already has.
    if (name == "Mod Wheel")
    {
        keepShownParameter();
        return;
    }

    if (name == "LegatoPortamento")
        name = "Legato Glide";

    nameLabel.setText (name + ": ", juce::dontSendNotification);
    valueLabel.setVisible (true);

    // currentValue is in the parameter's own range, so it is normalised before getText, which is
    // limited to 5 characters.
    auto text = parameter->getText (parameter->convertTo0to1 ((float) currentValue.load()), 5);
    const auto unit = parameter->getLabel();
    if (unit.isNotEmpty())
        text += (" " + unit).substring (0, 6);

    valueLabel.setText (text, juce::dontSendNotification);
    shownParameter = parameter;
    // These are remembered so keepShownParameter can put them back when a later change is not
    // shown.
    shownValue = currentValue.load();
    startTimer (timerLength);
}

void KRV_Parameter_Display::keepShownParameter()
{
    // A change that is not shown does not take over the parameter a typed value goes to.
    currentParameter.store (shownParameter);
    currentValue.store (shownValue);
}

void KRV_Parameter_Display::timerCallback()
{
    // When the hold ends, the patch name returns, the amount mode ends and a name label widened by
    // a drop hint goes back to its normal width.
    patchChanged (patchManager);
    showsMacroAmount = false;
    stopTimer();
    restoreNameLabelWidth();
}

void KRV_Parameter_Display::restoreNameLabelWidth()
{
    const auto w = getWidth();
    // For any non-negative width this is 70 percent, for example 805 gives 563.
    nameLabel.setBounds (0, 0, juce::jmin (w, (int) (0.7 * w)), getHeight());
}

//==============================================================================
void KRV_Parameter_Display::patchChanged (VKJuce_UniversalPatchManager* manager)
{
    if (manager == nullptr)
        return;

    setText (manager->currentMetadata.getProperty (nameProperty).toString());
}

void KRV_Parameter_Display::patchOverwritten (VKJuce_UniversalPatchManager*)
{
    // The quick-saved text holds for its own time, and then timerCallback brings back the patch
    // name.
    setText (quickSavedText);
    startTimer (quickSavedMs);
}

void KRV_Parameter_Display::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    // This callback fires for every listened tree, including the mapping trees, so only a metadata
    // child counts as a patch load.
    if (! child.hasType (metadataType))
        return;

    // A patch has just been copied into the current patch: show its name and keep the changes that
    // apply it off the display until the undo or redo applying it (if any) is over. A change
    // announced off the message thread before (a host restoring its state sets the parameters on
    // its own thread first) is not shown after the name either.
    setText (child.getProperty (nameProperty).toString());
    ignoreChanges.store (true);
    discardPendingChange();
    patchLoadTimer.startTimer (patchLoadPollMs);
}

bool KRV_Parameter_Display::pollPatchLoad()
{
    // An undo or redo that is applying the patch is still changing parameters, so the suppression
    // stays on.
    if (undoManager != nullptr && undoManager->isPerformingUndoRedo())
        return false;

    setText (displayText);
    ignoreChanges.store (false);
    return true;
}

//==============================================================================
bool KRV_Parameter_Display::isMacroMapping (const juce::ValueTree& tree) const
{
    // A tree of the mapping type counts only if its parent is one of the macros' own mapping
    // trees, compared as the same shared tree.
    if (! tree.hasType (vantik::MacroProcessorParameter::mappingType))
        return false;

    const auto parent = tree.getParent();
    for (const auto& mappingTree : macroMappingTrees)
        if (parent == *mappingTree)
            return true;

    return false;
}

void KRV_Parameter_Display::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == Constants::StateNodes::MacroAmount)
    {
        if (isMacroMapping (tree))
            showMacroAmount (tree);
        return;
    }

    if (property == Constants::StateNodes::ParameterDisplayTimerLength)
    {
        // Stored settings come from a file: an index outside the list takes the nearest choice.
        const auto index = juce::jlimit (0, lastHoldIndex, (int) tree.getProperty (property));
        timerLength = shortestHoldMs + holdStepMs * index;
        return;
    }

    if (property == Constants::StateNodes::MacroAmountModifier)
    {
        const auto name = macroModifierName ((int) tree.getProperty (property));
        if (name.isNotEmpty())
            macroHint.first = name;
    }
}

void KRV_Parameter_Display::showMacroAmount (const juce::ValueTree& mapping)
{
    auto* parameter = treeState.getParameter (mapping.getProperty (Constants::StateNodes::ParameterID).toString());

    // A mapping whose destination the tree does not hold leaves the display as it is.
    if (parameter == nullptr)
        return;

    // From here on, typed values and keepShownParameter refer to the mapping's destination and not
    // to the macro.
    currentParameter.store (parameter);
    currentValue.store ((double) parameter->convertFrom0to1 (parameter->getValue()));
    shownParameter = parameter;
    shownValue = currentValue.load();

    const auto amount = (double) mapping.getProperty (Constants::StateNodes::MacroAmount);

    restoreNameLabelWidth();
    showsMacroAmount = true;

    // The macros' current values are recorded so that handleAsyncUpdate can tell when a macro
    // merely announces an unchanged value again.
    macroValuesWhenAmountShown.clear();
    for (const auto& macroID : macroManager.getMacroIDs())
        if (auto* macro = macroManager.getMacroParameter (macroID))
            macroValuesWhenAmountShown.push_back ({ macro, static_cast<juce::RangedAudioParameter*> (macro)->getValue() });

    const auto normalised = parameter->getValue();
    // Both ends go through the range, which limits the proportion to 0 to 1. In a linear 0 to 100
    // range at 0.5, an amount of 0.25 gives 75 − 50 = 25, and an amount of 0.7 stops at 100 and
    // gives 50.
    const auto with = parameter->convertFrom0to1 (normalised + (float) amount);
    const auto now = parameter->convertFrom0to1 (normalised);
    const auto diff = (double) (with - now);

    juce::String text;
    auto* modulator = dynamic_cast<vantik::ModulatorParameterFloat*> (parameter);
    if (modulator != nullptr && modulator->getNormalisableRange().end == 1.0f)
    {
        // The difference is rounded to four decimals before scaling, so 0.123456 is shown as 12.35
        // %.
        const auto percent = std::round (diff * 10000.0) / 10000.0 * 100.0;
        text = formatNumber (percent) + " %" + " " + parameter->getLabel();
    }
    else
    {
        text = formatNumber (diff) + " " + parameter->getLabel();
    }

    nameLabel.setText (parameter->getName (50) + " Macro Amount: ", juce::dontSendNotification);
    valueLabel.setVisible (true);
    valueLabel.setText (text, juce::dontSendNotification);
    startTimer (timerLength);
}

bool KRV_Parameter_Display::isMacroUnmovedSinceAmountShown (juce::RangedAudioParameter& macro) const
{
    // A macro that was not recorded counts as moved.
    for (const auto& [parameter, value] : macroValuesWhenAmountShown)
        if (parameter == &macro)
            return macro.getValue() == value;

    return false;
}

juce::String KRV_Parameter_Display::formatNumber (double value)
{
    return vantik::formatNumber (value, std::chars_format::general, 6);
}

//==============================================================================
void KRV_Parameter_Display::sliderClicked (vantik::gui::Slider* control)
{
    if (control == nullptr)
        return;

    // Clicking shows the slider's own parameter and leaves the amount mode, so a typed value goes
    // to the parameter again.
    parameterChanged (control->getName(), (float) control->getValue());
    moveHighlightTo (control);
    showsMacroAmount = false;
}

void KRV_Parameter_Display::sliderMouseWheeled (vantik::gui::Slider* control)
{
    moveHighlightTo (control);
}

void KRV_Parameter_Display::moveHighlightTo (vantik::gui::Slider* control)
{
    // Only sliders with an XMod ring take the highlight, and the earlier one is cleared first so
    // at most one is marked.
    if (control == nullptr || ! control->hasXModRing)
        return;

    if (highlightedControl != nullptr)
    {
        highlightedControl->isXModSelected = false;
        highlightedControl->repaint();
    }

    control->isXModSelected = true;
    control->repaint();
    highlightedControl = control;
}

void KRV_Parameter_Display::itemDropped (vantik::gui::Slider*)
{
    // The hint uses the full width; timerCallback gives the label its normal width back when the
    // hold ends.
    nameLabel.setBounds (getLocalBounds());
    setText (macroHint.getMessage());
    startTimer (dropHintMs);
}

//==============================================================================
bool KRV_Parameter_Display::isAcceptableEntry (const juce::String& text)
{
    juce::String check;
    // Letters are dropped before the check, so "12.5 dB" is checked as "12.5" and text made only
    // of letters is accepted.
    for (auto c : text)
        if (! ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            check += juce::String::charToString (c);

    check = check.trim();
    if (check.isEmpty())
        return true;

    // An optional sign, digits and at most one decimal point, and nothing else.
    auto p = check.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;

    bool digits = false, point = false;
    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && ! point)
            point = true;
        else
            return false;
    }

    // A sign or point with no digit, such as "-" or ".", is rejected, and so is "1.2.3", at its
    // second point.
    return digits;
}

void KRV_Parameter_Display::applyTypedValue()
{
    const auto entered = valueLabel.getText();

    if (! isAcceptableEntry (entered))
    {
        // Rejected text is replaced by the value already on show.
        handleAsyncUpdate();
        return;
    }

    auto* parameter = currentParameter.load();
    if (parameter == nullptr)
        return;

    if (showsMacroAmount)
    {
        // In the amount mode the number goes to the first macro found that maps this parameter,
        // and not to the parameter itself.
        const auto typed = entered.getDoubleValue();

        vantik::MacroProcessorParameter* macro = nullptr;
        for (const auto& macroID : macroManager.getMacroIDs())
        {
            auto* candidate = macroManager.getMacroParameter (macroID);
            if (candidate != nullptr && candidate->getMapping (parameter->paramID).isValid())
            {
                macro = candidate;
                break;
            }
        }

        if (macro == nullptr)
            return;

        const auto& range = parameter->getNormalisableRange();
        double amount;
        // A range below zero takes the typed number as a share of the span; in a -12 to 12 range,
        // 6 gives 6 / 24 = 0.25.
        if (range.start < 0.0f)
            amount = typed / (double) (range.end - range.start);
        else
        {
            // Otherwise the magnitude is normalised and the sign put back; in a linear 0 to 100
            // range, -25 gives -0.25.
            amount = (double) parameter->convertTo0to1 ((float) std::abs (typed));
            if (! (typed > 0.0))
                amount = -amount;
        }

        macro->setMappingAmount (parameter->paramID, (float) amount);
        return;
    }

    // Words such as "inf" or "nan" pass the check (letters are left out of it) but give no value.
    const auto value = parameter->getValueForText (entered);
    if (! std::isfinite (value))
    {
        handleAsyncUpdate();
        return;
    }

    // getValueForText gives a normalised value, which goes to the host as a change of the
    // parameter.
    parameter->setValueNotifyingHost (value);
}

//==============================================================================
void KRV_Parameter_Display::resized()
{
    // The base class lays out the labels first, and their fonts are then scaled to the new height.
    Parameter_Display::resized();

    const auto font = displayFont (fontHeightFactor * (float) getHeight());
    nameLabel.setFont (font);
    valueLabel.setFont (font);
}
