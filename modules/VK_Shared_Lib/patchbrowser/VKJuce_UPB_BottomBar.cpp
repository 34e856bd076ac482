/*
 * Builds the patch browser's foot bar and its two custom controls. Every control is added visible,
 * and each page's show method then hides what that page does not use. The Close button is hidden
 * by none of them. The note slider names its values as note plus octave. The save button swaps its
 * label and quickSave flag with the Command key as the mouse moves over it and exits it.
 */
#include "VKJuce_UPB_BottomBar.h"

#include "VKJuce_UPB_LookAndFeel.h"

#include <cmath>

namespace
{
// Indexed by note % 12, with the octave given by note / 12 - 2. For example 60 gives "C" and 5 - 2
// = 3, so "C3"; 36 gives "C1"; 108 gives 9 - 2 = 7, so "C7".
const char* const noteNames[] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
} // namespace

//==============================================================================
MidiNoteSlider::MidiNoteSlider()
{
    setSliderStyle (juce::Slider::LinearBarVertical);
    setRange (lowestNote, highestNote, 1.0);
    setNumDecimalPlacesToDisplay (0);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setSliderSnapsToMousePosition (false);
}

juce::String MidiNoteSlider::getTextFromValue (double value)
{
    // Limited before the conversion: a value far outside the range never reaches the integer cast.
    const auto note = (int) juce::jlimit ((double) lowestNote, (double) highestNote, std::isfinite (value) ? value : (double) defaultNote);
    return juce::String (noteNames[note % 12]) + juce::String (note / 12 - 2);
}

void MidiNoteSlider::mouseDown (const juce::MouseEvent& e)
{
    // Command-click jumps to the default note and skips the base handler, so no drag begins.
    if (e.mods.isCommandDown())
    {
        setValue (defaultNote, juce::sendNotificationAsync);
        return;
    }

    juce::Slider::mouseDown (e);
}

void MidiNoteSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The reset happens even on a disabled slider; only the base double-click handling waits for
    // the slider to be enabled.
    setValue (defaultNote, juce::sendNotificationAsync);

    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

void MidiNoteSlider::paint (juce::Graphics& g)
{
    // Any other look-and-feel leaves the slider undrawn.
    if (auto* lnf = dynamic_cast<VKJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        lnf->drawMidiNoteSlider (g, this);
}

//==============================================================================
void AltButton::setQuickSave (bool quick)
{
    quickSave = quick;
    const juce::String wanted (quick ? "Quick Save" : "Save");
    // The text is set only when it differs, so repeated mouse moves while holding the same key
    // change nothing.
    if (getButtonText() != wanted)
        setButtonText (wanted);
}

void AltButton::mouseMove (const juce::MouseEvent& e)
{
    setQuickSave (e.mods.isCommandDown());
    juce::TextButton::mouseMove (e);
}

void AltButton::mouseExit (const juce::MouseEvent& e)
{
    setQuickSave (false);
    // Leaving the button drops the quick-save mode and returns the button to its normal state.
    setState (juce::Button::buttonNormal);
    juce::TextButton::mouseExit (e);
}

//==============================================================================
VKJuce_UPB_BottomBar::VKJuce_UPB_BottomBar()
{
    for (auto* c : std::initializer_list<juce::Component*> { &prevButton, &nextButton, &initButton, &closeButton,
                                                             &randomButton, &auditionButton, &noteSlider,
                                                             &progChangeButton, &saveButton, &clearBoxesButton })
        addAndMakeVisible (c);
}

// A component named in both lists ends up hidden, because the hidden list is applied second.
void VKJuce_UPB_BottomBar::show (std::initializer_list<juce::Component*> shown, std::initializer_list<juce::Component*> hidden)
{
    for (auto* c : shown)
        c->setVisible (true);
    for (auto* c : hidden)
        c->setVisible (false);
}

void VKJuce_UPB_BottomBar::showLoadMenuBar()
{
    show ({ &prevButton, &nextButton, &initButton, &randomButton, &auditionButton, &noteSlider, &progChangeButton },
          { &saveButton, &clearBoxesButton });
}

void VKJuce_UPB_BottomBar::showSaveMenuBar()
{
    show ({ &prevButton, &nextButton, &initButton, &saveButton, &clearBoxesButton },
          { &randomButton, &auditionButton, &noteSlider, &progChangeButton });
}

void VKJuce_UPB_BottomBar::showAddColMenuBar()
{
    show ({}, { &prevButton, &nextButton, &initButton, &randomButton, &auditionButton, &noteSlider, &progChangeButton,
                &saveButton, &clearBoxesButton });
}

void VKJuce_UPB_BottomBar::paint (juce::Graphics& g)
{
    const auto c = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // Each colour channel is 80% of the background's, and alpha is kept. For example, a red of 200
    // becomes 160.
    g.setColour (juce::Colour ((juce::uint8) (c.getRed() * 0.8), (juce::uint8) (c.getGreen() * 0.8),
                               (juce::uint8) (c.getBlue() * 0.8), c.getAlpha()));
    // Expanded by one pixel so the fill reaches past the bar's own edges.
    g.fillRect (getLocalBounds().expanded (1));
}

void VKJuce_UPB_BottomBar::resized()
{
    struct Place { juce::Component* c; float x, w; };
    // Every control sits at a quarter of the height and is half the height tall. Random and Clear
    // Boxes share x 0.8, and Prog Change and Save share 0.9. The load and save pages show only one
    // control of each pair.
    for (auto p : { Place { &initButton, 0.025f, 0.075f }, Place { &prevButton, 0.1f, 0.0375f },
                    Place { &nextButton, 0.1375f, 0.0375f }, Place { &closeButton, 0.4625f, 0.075f },
                    Place { &auditionButton, 0.65f, 0.075f }, Place { &noteSlider, 0.725f, 0.05f },
                    Place { &randomButton, 0.8f, 0.075f }, Place { &clearBoxesButton, 0.8f, 0.075f },
                    Place { &progChangeButton, 0.9f, 0.075f }, Place { &saveButton, 0.9f, 0.075f } })
        p.c->setBoundsRelative (p.x, 0.25f, p.w, 0.5f);
}
