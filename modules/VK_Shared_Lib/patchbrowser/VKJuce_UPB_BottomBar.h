#pragma once

// The strip of buttons along the foot of the patch browser, in three modes matching the browser's
// pages: library (browse and audition), save, and directories (only "Close"). The bar creates,
// lays out, shows and hides its controls; the browser attaches their actions. Also the audition
// note chooser (MidiNoteSlider, "C1" .. "C7") and the "Save" button that offers a quick save while
// the Command key is held over it (AltButton). Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

/** Chooses the audition note, MIDI 36 ("C1") to 108 ("C7"); Command-click or double-click returns to 60 ("C3"). */
class MidiNoteSlider : public juce::Slider
{
public:
    MidiNoteSlider();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    /** Drawn by the browser look-and-feel's drawMidiNoteSlider. */
    void paint (juce::Graphics&) override;
    /** The note's name ("C3" for 60). */
    juce::String getTextFromValue (double value) override;

    static constexpr int lowestNote = 36, highestNote = 108, defaultNote = 60;
};

/** "Save" that reads "Quick Save" (and sets its flag) while the Command key is held as the mouse moves over it. */
class AltButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** Read by the browser's save action. */
    bool quickSave = false;

private:
    void setQuickSave (bool quick);
};

class VKJuce_UPB_BottomBar : public juce::Component
{
public:
    VKJuce_UPB_BottomBar();

    /** Library page: browsing and audition controls; "Save" and "Clear Boxes" hidden. */
    virtual void showLoadMenuBar();
    /** Save page: "Prev", "Next", "Init Patch", "Save", "Clear Boxes". */
    virtual void showSaveMenuBar();
    /** Directories page: every control but "Close" hidden. */
    virtual void showAddColMenuBar();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton prevButton { "Prev" };
    juce::TextButton nextButton { "Next" };
    juce::TextButton initButton { "Init Patch" };
    juce::TextButton closeButton { "Close" };
    juce::TextButton randomButton { "Random" };
    juce::TextButton auditionButton { "Audition" };
    MidiNoteSlider noteSlider;
    juce::TextButton progChangeButton { "Prog Change" };
    AltButton saveButton { "Save" };
    juce::TextButton clearBoxesButton { "Clear Boxes" };

private:
    void show (std::initializer_list<juce::Component*> shown, std::initializer_list<juce::Component*> hidden);

    JUCE_DECLARE_NON_COPYABLE (VKJuce_UPB_BottomBar)
};
