#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "gui/BuiltInResources.h"
#include "gui/shell/KRV_ComponentTraversal.h"
#include "gui/shell/KRV_X11Host.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

KRVAudioProcessorEditor::KRVAudioProcessorEditor (KRVAudioProcessor& p)
    : juce::AudioProcessorEditor (prepareDisplay (p)),
      settingsTree (p.getSharedSettingsTree()),
      processor (p),
      parameterState (p.getValueTreeState()),
      fitsIntoHostArea (p.wrapperType == juce::AudioProcessor::wrapperType_LV2)
{
    BuiltInResources::registerFonts();

    // The look reaches every component inside the editor through its parent chain.
    setLookAndFeel (&lookAndFeel);

    root = std::make_unique<KRV_GUI> (parameterState, processor, *this, settingsTree, fitsIntoHostArea);
    skinListener.listenTo (*settingsTree);

    // In an LV2 host only the host sizes its window: a corner of the editor's own could only ask.
    setResizable (true, ! fitsIntoHostArea);
    setSize ((int) nativeWidth, (int) nativeHeight);
    root->setVisible (true);
    addChildComponent (*root);
    root->setBounds (0, 0, (int) nativeWidth, (int) nativeHeight);

    // The stored size as it is when it lies within the resize limits; otherwise (a size stored on a
    // larger screen, a damaged settings file: 0, negative, text) the nearest size the limits and the
    // view's proportions allow, so the window is always usable.
    const auto storedWidth = (int) settingsTree->getProperty ("width", (int) nativeWidth / 2);
    const auto storedHeight = (int) settingsTree->getProperty ("height", (int) nativeHeight / 2);
    const auto* limits = getConstrainer();
    const auto within = [] (int v, int lowest, int highest) { return v >= lowest && v <= highest; };
    if (limits == nullptr
        || (within (storedWidth, limits->getMinimumWidth(), limits->getMaximumWidth())
            && within (storedHeight, limits->getMinimumHeight(), limits->getMaximumHeight())))
        setSize (storedWidth, storedHeight);
    else
        setBoundsConstrained ({ 0, 0, storedWidth, storedHeight });

    commandManager.registerAllCommandsForTarget (root.get());
    commandManager.setFirstCommandTarget (root.get());
    addKeyListener (commandManager.getKeyMappings());

    if (processor.wrapperType == juce::AudioProcessor::wrapperType_AAX && ! processor.getPatchManager()->getCurrentPatch().isValid())
        processor.getPatchManager()->mdlManager.selectPatch (KRVAudioProcessor::firstPatchName, true);

    skinListener.propertyChanged = [this] (juce::ValueTree& tree, const juce::Identifier& property)
    {
        if (property == Constants::StateNodes::EditorSkin)
            setNewSkin ((SkinHandler::Skin) (int) tree.getProperty (property));
    };
    skinListener.propertyChanged (*settingsTree, Constants::StateNodes::EditorSkin);

    initialised = true;
}

KRVAudioProcessorEditor::~KRVAudioProcessorEditor()
{
    removeKeyListener (commandManager.getKeyMappings());
    skinListener.stopListening();
    root.reset();
    setLookAndFeel (nullptr);
}

KRVAudioProcessor& KRVAudioProcessorEditor::prepareDisplay (KRVAudioProcessor& p)
{
    KRV_X11Host::ensureWindowManagerAtoms();
    return p;
}

juce::Colour KRVAudioProcessorEditor::backgroundColour()
{
    return getLookAndFeel().isColourSpecified (juce::ResizableWindow::backgroundColourId)
               ? getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId)
               : juce::Colours::black;
}

void KRVAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour());
}

void KRVAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    if (! fitsIntoHostArea || root == nullptr)
        return;

    // The root is the whole native space; in the normal view its lower part lies below the view.
    juce::RectangleList<int> uncovered (root->getBoundsInParent().getIntersection (getLocalBounds()));
    uncovered.subtract (viewArea);
    g.setColour (backgroundColour());
    g.fillRectList (uncovered);
}

juce::Point<float> KRVAudioProcessorEditor::nativeViewSize()
{
    // The root gives the constrainer the aspect ratio of the view it shows.
    const auto* limits = getConstrainer();
    const auto ratio = limits != nullptr && limits->getFixedAspectRatio() > 0.0 ? limits->getFixedAspectRatio()
                                                                                 : (double) nativeWidth / nativeHeight;
    return { nativeWidth, (float) (nativeWidth / ratio) };
}

bool KRVAudioProcessorEditor::takeHostArea()
{
    auto* host = getParentComponent();
    if (host == nullptr || host->getLocalBounds() == lastHostArea)
        return false; // not the host's resize: the editor's own (a view switch), a request to the host

    const auto taken = getLocalArea (host, host->getLocalBounds());
    const bool wrapperTookRequest = taken.getWidth() == requestedSize.x && taken.getHeight() == requestedSize.y;
    requestedSize = {};
    lastHostArea = host->getLocalBounds();

    if (wrapperTookRequest)
    {
        // JUCE's LV2 wrapper has asked the host for the editor's new size and made its own window that
        // size, whether or not the host follows. Back to the area the host gives now (the size asked
        // for if the host followed at once), with the view fitted into it; a host that follows later
        // resizes the wrapper's window, and the editor takes that area like any host resize.
        const auto area = hostWindowArea();
        if (! area.isEmpty() && (area.getWidth() != host->getWidth() || area.getHeight() != host->getHeight()))
        {
            const auto before = getBounds();
            host->setSize (area.getWidth(), area.getHeight()); // the wrapper hands the editor that area
            if (getBounds() != before)
                return true;
            // The wrapper passes that area through the constrainer, which can round it to the size the
            // editor has now (the size asked for was a pixel off the area, and the constrainer had
            // rounded it back into the area): no resize followed, and the view is still laid out for
            // the size asked for. Below, the editor takes the area, or has it already and returns false
            // so that resized() lays the view out.
            lastHostArea = host->getLocalBounds();
        }
    }

    const auto area = getLocalArea (host, lastHostArea); // in the editor's units, should the host scale it
    const juce::Rectangle<int> wanted { 0, 0, area.getWidth(), area.getHeight() };
    if (getBounds() == wanted)
        return false;

    setBounds (wanted);
    return true;
}

juce::Rectangle<int> KRVAudioProcessorEditor::hostWindowArea()
{
    auto* host = getParentComponent();
    if (host == nullptr)
        return {};

    // The window the host embeds the wrapper's window in is the area the host gives: the size it
    // has now, whether or not the host followed the request.
    if (host->isOnDesktop())
        if (auto* peer = host->getPeer())
            if (const auto pixels = KRV_X11Host::parentWindowSize (peer->getNativeHandle()))
            {
                const auto scale = peer->getPlatformScaleFactor();
                return { juce::roundToInt (pixels->width / scale), juce::roundToInt (pixels->height / scale) };
            }

    // Without a window to ask: the area the host gave before the request.
    return { areaBeforeRequest.getWidth(), areaBeforeRequest.getHeight() };
}

void KRVAudioProcessorEditor::letHostWindowShrink()
{
    // The wrapper's window, embedded in the host's: JUCE rewrites its size hints whenever it sizes it.
    auto* host = getParentComponent();
    if (host == nullptr || ! host->isOnDesktop())
        return;
    if (auto* peer = host->getPeer())
    {
        const auto bounds = (peer->getBounds().toDouble() * peer->getPlatformScaleFactor()).toNearestInt();
        KRV_X11Host::allowAnySize (peer->getNativeHandle(), bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
    }
}

void KRVAudioProcessorEditor::parentHierarchyChanged()
{
    // The area the wrapper made for the editor's own size: a later change of it is the host's.
    auto* host = getParentComponent();
    lastHostArea = host != nullptr ? host->getLocalBounds() : juce::Rectangle<int>();

    if (fitsIntoHostArea && host != nullptr && host->isOnDesktop() && host->isShowing())
        if (auto* peer = host->getPeer())
        {
            // JUCE sizes a new window once more in its first paint: have that done now, so that the
            // hints written after it stay.
            peer->performAnyPendingRepaintsNow();
            letHostWindowShrink();

            // A host reads the hints when the editor asks for a size, which the wrapper has done
            // before the host showed the window: ask once more, once the host runs its window (the
            // wrapper asks whenever the editor's size changes; the size ends as it was).
            // Both sizes are taken as the host's own, not as requests to fit back into its area.
            juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<KRVAudioProcessorEditor> (this)]
            {
                if (editor == nullptr)
                    return;
                const juce::ScopedValueSetter<bool> again (editor->askingAgain, true);
                const auto size = editor->getBounds();
                editor->setSize (size.getWidth(), size.getHeight() + 1);
                editor->setSize (size.getWidth(), size.getHeight());
            });
        }
}

void KRVAudioProcessorEditor::parentSizeChanged()
{
    if (! fitsIntoHostArea || root == nullptr)
        return;

    // JUCE's LV2 wrapper first gives the editor the constrained size (resized below takes the host's
    // area then); this catches the resize where the constrained size happened to be the current one
    // (also when the wrapper took the size the editor asked the host for).
    takeHostArea();
    letHostWindowShrink();
}

void KRVAudioProcessorEditor::resized()
{
    if (root == nullptr)
        return;

    if (fitsIntoHostArea && takeHostArea())
        return;

    // A size of the editor's own (a view switch) while the host's area stayed: JUCE's LV2 wrapper
    // passes it on to the host as a request, and takes it (see takeHostArea).
    if (auto* host = getParentComponent(); fitsIntoHostArea && host != nullptr && ! askingAgain)
    {
        const auto area = getLocalArea (host, host->getLocalBounds());
        requestedSize = area.getWidth() != getWidth() || area.getHeight() != getHeight() ? juce::Point<int> (getWidth(), getHeight())
                                                                                       : juce::Point<int>();
        areaBeforeRequest = host->getLocalBounds();
    }

    const auto view = nativeViewSize();
    float s = (float) getWidth() / nativeWidth;
    juce::Point<int> offset;
    if (fitsIntoHostArea)
    {
        s = juce::jmin (s, (float) getHeight() / view.y);
        offset = { juce::roundToInt (((float) getWidth() - view.x * s) / 2.0f),
                   juce::roundToInt (((float) getHeight() - view.y * s) / 2.0f) };
    }

    scaleTransform = juce::AffineTransform::scale (s);
    viewArea = { offset.x, offset.y, juce::roundToInt (view.x * s), juce::roundToInt (view.y * s) };
    root->setTransform (scaleTransform.translated (offset));
    root->getPatchBrowser().setPopupTransform (scaleTransform);

    callOnAllChildren<KRV_GUI_Base> (this, [this] (KRV_GUI_Base* section) { section->transformChanged (scaleTransform); });

    if (initialised)
    {
        // Fitted into a host's area, the view's own size: a window of the view's proportions.
        settingsTree->setProperty ("width", fitsIntoHostArea ? viewArea.getWidth() : getWidth(), nullptr);
        settingsTree->setProperty ("height", fitsIntoHostArea ? viewArea.getHeight() : getHeight(), nullptr);
    }
}

void KRVAudioProcessorEditor::setNewSkin (SkinHandler::Skin skin)
{
    auto apply = [skin] (KRV_GUI_Base* section)
    {
        section->skinHandler.setSkin (skin);
        section->skinChanged (skin);
        section->repaint();
    };

    callOnAllChildren<KRV_GUI_Base> (this, apply);
}
