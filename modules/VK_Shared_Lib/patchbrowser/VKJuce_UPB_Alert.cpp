#include "VKJuce_UPB_Alert.h"

namespace
{
int trunc (float v) { return (int) v; }
} // namespace

VKJuce_UPB_Alert::VKJuce_UPB_Alert (List& ownerList, juce::Component* alertParent, std::function<void (int)> callback,
                                    juce::String title, juce::String message, juce::String b1, juce::String b2,
                                    juce::String b3, bool wasHidden, bool withProgressBar, bool withTextEntry)
    : owner (ownerList),
      parent (alertParent),
      indexCallback (std::move (callback)),
      titleText (std::move (title)),
      messageText (std::move (message)),
      parentWasHidden (wasHidden),
      showProgressBar (withProgressBar),
      showTextEntry (withTextEntry)
{
    setOpaque (false);
    setVisible (false);
    initButton (button1, b1, "b1");
    initButton (button2, b2, "b2");
    initButton (button3, b3, "b3");
}

VKJuce_UPB_Alert::~VKJuce_UPB_Alert()
{
    cancelPendingUpdate();
}

int VKJuce_UPB_Alert::indexForButtonName (const juce::String& name)
{
    if (name == "b1")
        return 0;
    if (name == "b2")
        return 1;
    if (name == "b3")
        return 2;
    return -1;
}

void VKJuce_UPB_Alert::initButton (juce::TextButton& button, const juce::String& text, const juce::String& name)
{
    if (text.isEmpty())
        return;

    addAndMakeVisible (button);
    button.setButtonText (text);
    button.setName (name);
    button.onClick = [this, &button] { buttonPressed (button); };
}

void VKJuce_UPB_Alert::buttonPressed (juce::TextButton& button)
{
    const auto index = indexForButtonName (button.getName());

    if (showTextEntry && textCallback != nullptr)
        textCallback (textEntry != nullptr ? textEntry->getText() : juce::String());

    if (indexCallback != nullptr)
        indexCallback (index);

    // Destroys this alert and the button being clicked; the framework's button tolerates that
    // within its click callback, and nothing here runs afterwards.
    closeAlert();
}

void VKJuce_UPB_Alert::closeAlert()
{
    exitModalState (1);

    // Another of the manager's alerts still open (a nested one raised from this alert's callback,
    // or the one this alert was raised over) keeps the parent shown; the last one to close puts the
    // parent back as it was before the first of them came.
    std::vector<VKJuce_UPB_Alert*> stillOpen;
    for (auto& other : owner)
        if (other.get() != this && other != nullptr && ! other->isFinished)
            stillOpen.push_back (other.get());

    if (parent != nullptr)
    {
        if (stillOpen.empty())
            parent->setVisible (! parentWasHidden);
        else if (parentWasHidden)
            for (auto* other : stillOpen)
                other->parentWasHidden = true;
    }

    isFinished = true;

    if (closeCallback != nullptr)
        closeCallback();
}

void VKJuce_UPB_Alert::handleAsyncUpdate()
{
    enterModalState (true, nullptr, false);
    setVisible (true);
    toFront (true);
}

void VKJuce_UPB_Alert::paint (juce::Graphics& g)
{
    // Any other look-and-feel draws nothing: the alert is always meant to be drawn by the browser's.
    if (auto* lnf = dynamic_cast<VKJuce_UPB_LookAndFeel*> (&getLookAndFeel()))
        lnf->drawVK_Alert (g, getLocalBounds(), titleText, messageText);
}

void VKJuce_UPB_Alert::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();
    const auto m = UPB_StyleSheet::fontSizeMultiplier;

    const auto w0 = trunc (0.5f * (float) W);
    const auto h0 = trunc (0.5f * (float) H);
    const auto x0 = (W - w0) / 2;
    const auto y0 = (H - h0) / 2;

    if (m == 1.0f)
    {
        alertBounds = { x0, y0, w0, h0 };
    }
    else
    {
        const auto w = trunc (m * (float) w0);
        const auto h = trunc (m * (float) h0);
        alertBounds = { x0 + (w0 - w) / 2, y0 + (h0 - h) / 2, w, h };
    }

    const auto bx = alertBounds.getX();
    const auto by = alertBounds.getY();
    const auto bw = (float) alertBounds.getWidth();
    const auto bh = (float) alertBounds.getHeight();

    if (showProgressBar && progressBar != nullptr)
    {
        progressBar->setBounds (bx + trunc (0.2375f * bw), by + trunc (0.4375f * bh), trunc (0.525f * bw), trunc (0.125f * bh));
        return;
    }

    if (showTextEntry && textEntry != nullptr)
        textEntry->setBounds (bx + trunc (0.2375f * bw), by + trunc (0.5875f * bh), trunc (0.525f * bw), trunc (0.125f * bh));

    const auto buttonY = by + trunc (0.7875f * bh);
    const auto buttonH = trunc (0.125f * bh);
    const auto buttonW = trunc (0.125f * bw);
    auto place = [&] (juce::TextButton& b, float f) { b.setBounds (bx + trunc (f * bw), buttonY, buttonW, buttonH); };

    const bool two = button2.isVisible();
    const bool three = button3.isVisible();

    if (! two && ! three)
    {
        place (button1, 0.4375f);
    }
    else if (two && ! three)
    {
        place (button1, 0.3375f);
        place (button2, 0.5375f);
        // Two buttons are each as wide as their own text needs.
        for (auto* b : { &button1, &button2 })
            b->setSize (juce::jmax (0, getLookAndFeel().getTextButtonWidthToFitText (*b, b->getHeight())), b->getHeight());
    }
    else if (two && three)
    {
        place (button1, 0.2375f);
        place (button2, 0.4375f);
        place (button3, 0.6375f);
    }
}
