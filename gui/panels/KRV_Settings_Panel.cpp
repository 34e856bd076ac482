/*
 * Builds the voicing controls: a unison switch, detune and pan spread knobs, a polyphony display,
 * a three-way keyboard-mode radio group and a two-way pan-mode radio group. The constructor binds
 * each control to its parameter, and resized places them from fixed native-layout rectangles.
 * Asynchronous parameter listeners tie the panel to processor state: the keyboard-mode one writes
 * LegatoPortaLock into the processor data tree, and the unison one shows or hides the connection
 * line. The destructor detaches the listeners and then clears the look-and-feel of each knob and
 * switch.
 */
#include "KRV_Settings_Panel.h"

#include "gui/ImageHandler.h"
#include "synth/ParameterIDs.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

namespace
{
// Native layout (2670 pixels wide).
const juce::Rectangle<int> unisonArea { 2551, 1485, 40, 40 }, detuneArea { 2458, 1539, 140, 140 },
    panSpreadArea { 2294, 1542, 140, 140 }, polyphonyArea { 2338, 1427, 51, 51 };
// Index i gives the bounds of keyboardModeSwitches[i] in resized.
const juce::Rectangle<int> keyboardModeAreas[3] { { 2473, 1485, 40, 40 }, { 2551, 1418, 40, 40 }, { 2473, 1418, 40, 40 } };
// Index 0 places the centred pan switch and index 1 the random one, matching the look-and-feels
// set in initialisePanModeSwitches.
const juce::Rectangle<int> panModeAreas[2] { { 2292, 1530, 52, 49 }, { 2384, 1530, 52, 49 } };

// Loads the group-switch image, which every push and radio switch on this panel is built from.
juce::Image pushSwitch() { return Paths::Images.getImage (GroupSwitchWrapper::imageName); }
} // namespace

void KRV_Settings_Panel::ConnectionLine::paint (juce::Graphics& g)
{
    // The line runs from top to bottom down the horizontal centre, so a component 10 pixels wide
    // draws it at x = 5, in the semi-transparent colour constant.
    const float x = (float) getWidth() * 0.5f;
    g.setColour (juce::Colour (colour));
    g.drawLine (x, 0.0f, x, (float) getHeight(), (float) lineThickness);
}

KRV_Settings_Panel::KRV_Settings_Panel (juce::AudioProcessorValueTreeState& state, KRV_XMod_Panel& xmod,
                                        juce::AudioProcessorEditor& ed, juce::ValueTree& data)
    : KRV_Panel_Modded_Params (state, xmod, ed),
      parameters (state),
      processorData (data),
      unisonState (pushSwitch()),
      keyboardModeSwitches { GroupSwitchWrapper (pushSwitch()), GroupSwitchWrapper (pushSwitch()), GroupSwitchWrapper (pushSwitch()) },
      panModeSwitches { GroupSwitchWrapper (pushSwitch()), GroupSwitchWrapper (pushSwitch()) }
{
    // 1., 2. Unison and the spreads.
    initialiseSwitch (unisonState, ParameterIDs::UnisonState, {});
    initialiseRotarySlider (detuneSpread, ParameterIDs::DetuneSpread, {});
    // Both spread knobs share the small-knob look, and the destructor resets it to null on each of
    // them.
    detuneSpread.slider.setLookAndFeel (&smallKnobLookAndFeel);
    KRV_GUI_Base::initialiseRotarySlider (panSpread, ParameterIDs::PanSpread, {});
    panSpread.slider.setLookAndFeel (&smallKnobLookAndFeel);

    // 3. Polyphony.
    initialiseDisplay (&polyphony.display, polyphony.attachment, ParameterIDs::Polyphony);

    // 4., 5. The two radio groups.
    initialiseKeyboardModeSwitches();
    initialisePanModeSwitches();

    // 6., 7. The unison line.
    connectionLine.setVisible (true);
    addChildComponent (connectionLine);
    // Keeps the line shown only while the unison parameter is non-zero: a value of 1 shows it and
    // 0 hides it.
    unisonListener.attachToValueTreeParameter (state.getParameter (ParameterIDs::UnisonState),
                                               [this] (float v) { connectionLine.setVisible (v != 0.0f); }, true);
}

KRV_Settings_Panel::~KRV_Settings_Panel()
{
    // The listeners go first, so no late callback reaches a switch or the line during teardown.
    // Each button and knob then drops its look-and-feel, because members such as the pan looks are
    // destroyed before the switches that use them.
    unisonListener.detach();
    panModeListener.detach();
    polyStateListener.detach();
    detuneSpread.slider.setLookAndFeel (nullptr);
    panSpread.slider.setLookAndFeel (nullptr);
    unisonState.button.setLookAndFeel (nullptr);
    for (auto& s : keyboardModeSwitches)
        s.button.setLookAndFeel (nullptr);
    for (auto& s : panModeSwitches)
        s.button.setLookAndFeel (nullptr);
}

void KRV_Settings_Panel::initialiseKeyboardModeSwitches()
{
    // The three switches drive PolyState. For a mode value v the callback writes v != 0 to
    // LegatoPortaLock, so mode 0 writes false and modes 1 or 2 write true.
    initialiseRadioGroup (keyboardModeSwitches, 3, polyStateListener, ParameterIDs::PolyState, switchLookAndFeel, [this] (float mode) {
        // Not an undo step of its own: it follows the keyboard mode, which is one. Listeners hear
        // of it only when it changes.
        processorData.setProperty (Constants::StateNodes::LegatoPortaLock, mode != 0.0f, nullptr);
    });
}

void KRV_Settings_Panel::initialisePanModeSwitches()
{
    // The group set-up gives both switches the centred look, and the next line moves the second
    // switch to the random look.
    initialiseRadioGroup (panModeSwitches, 2, panModeListener, ParameterIDs::PanMode, centredPanLook);
    panModeSwitches[1].button.setLookAndFeel (&randomPanLook);
    for (auto& s : panModeSwitches)
        s.button.hasTwoImages = true;
}

void KRV_Settings_Panel::resized()
{
    place (unisonState.button, unisonArea);
    place (detuneSpread.slider, detuneArea);
    place (panSpread.slider, panSpreadArea);
    place (polyphony.display, polyphonyArea);
    // These loops walk the same indices as the area arrays, so switch i lands on area i.
    for (int i = 0; i < 3; ++i)
        place (keyboardModeSwitches[i].button, keyboardModeAreas[i]);
    for (int i = 0; i < 2; ++i)
        place (panModeSwitches[i].button, panModeAreas[i]);
}
