/*
 * Raises, tracks and tears down the in-editor alerts of one parent component. Each new alert
 * records whether the parent was hidden, forces the parent visible, joins it as a hidden child and
 * is appended to `alerts`. The alert makes itself modal and visible on the next message-loop turn.
 * When it closes, its close callback takes it out of the list and destroys it.
 */
#include "VKJuce_UPB_AlertManager.h"

VKJuce_UPB_AlertManager::VKJuce_UPB_AlertManager (juce::Component* alertParent) : parent (alertParent) {}

VKJuce_UPB_AlertManager::~VKJuce_UPB_AlertManager()
{
    // Popping from the back destroys the newest alert first, so nested alerts go before the ones
    // they were raised over.
    while (! alerts.empty())
        alerts.pop_back();

    parent = nullptr;
}

void VKJuce_UPB_AlertManager::createAndShowAlert (std::function<void (int)> indexCallback, juce::String title,
                                                  juce::String message, juce::String b1, juce::String b2,
                                                  juce::String b3, bool showProgressBar, bool showTextEntry)
{
    createAndShowAlert (std::move (indexCallback), std::move (title), std::move (message), nullptr, std::move (b1),
                        std::move (b2), std::move (b3), showProgressBar, showTextEntry);
}

void VKJuce_UPB_AlertManager::createAndShowAlert (std::function<void (int)> indexCallback, juce::String title,
                                                  juce::String message, VKJuce_UPB_LookAndFeel* lookAndFeel,
                                                  juce::String b1, juce::String b2, juce::String b3,
                                                  bool showProgressBar, bool showTextEntry)
{
    jassert (parent != nullptr);
    if (parent == nullptr)
        return;

    // Passed on negated as the alert's parentWasHidden; closeAlert uses it to put the parent back
    // as it was.
    const bool parentWasVisible = parent->isVisible();

    auto alert = std::make_unique<VKJuce_UPB_Alert> (alerts, parent, std::move (indexCallback), std::move (title),
                                                     std::move (message), std::move (b1), std::move (b2), std::move (b3),
                                                     ! parentWasVisible, showProgressBar, showTextEntry);

    if (lookAndFeel != nullptr)
        alert->setLookAndFeel (lookAndFeel);

    // A hidden parent would keep its alert child from being seen, so the parent is shown for as
    // long as an alert is open.
    parent->setVisible (true);
    parent->addChildComponent (*alert);

    // closeAlert sets isFinished before calling this callback, so the search finds the alert that
    // is closing now.
    alert->closeCallback = [this] {
        const auto finished = std::find_if (alerts.begin(), alerts.end(), [] (const auto& a) { return a->isFinished; });
        if (finished != alerts.end())
        {
            // Taken out of the list before it is destroyed, so the list never holds a dying alert.
            auto dying = std::move (*finished);
            alerts.erase (finished);
            dying.reset();
        }
    };

    alerts.push_back (std::move (alert));
    // The alert is still invisible here, which leaves a caller time to attach a progress bar or
    // text entry to alerts.back().
    alerts.back()->triggerAsyncUpdate();
    // Lets the parent's resized give the new alert its bounds.
    parent->resized();
}
