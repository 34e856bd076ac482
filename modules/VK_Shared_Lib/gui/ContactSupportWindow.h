#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The notice the editor shows over its whole area when its resource archive could not be opened:
    an orange-framed dark panel with the maker's logo, "Resource File Missing" over "Please contact
    support for assistance", and a "Support" button that opens the maker's help page in the default
    browser. It has its own look-and-feel, so it looks the same whatever skin or images are missing.
    The editor root creates it always and shows it only when the image handler has no archive. The
    page is opened through the desktop-actions seam (DesktopActions::current). Message thread only. */
namespace vantik::gui
{
    class ContactSupportWindow : public juce::Component
    {
    public:
        /** The maker's help-and-support page. */
        static const char* const supportPageAddress;

        /** logoImage: the plug-in's built-in "VK-logo-white-orange-dot.png". */
        explicit ContactSupportWindow (const juce::Image& logoImage);
        ~ContactSupportWindow() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        /** The notice's own look: the Support button in the maker's orange frame, text in Oswald. */
        class VK_LF : public juce::LookAndFeel_V4
        {
        public:
            VK_LF();
            void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
            juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        };

        juce::TextButton& getSupportButton() noexcept { return supportButton; }
        /** The area the text is fitted into, in the window's coordinates. */
        juce::Rectangle<int> getTextArea() const;
        /** The area the logo is drawn into. */
        juce::Rectangle<float> getLogoArea() const;

        static const juce::Colour orange;
        static const juce::Colour darkGrey;

    private:
        VK_LF lf;
        std::unique_ptr<juce::Drawable> logo;
        juce::TextButton supportButton { "Support" };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContactSupportWindow)
    };
}
