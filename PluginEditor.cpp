#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "gui/BuiltInResources.h"
#include "gui/shell/KRV_ComponentTraversal.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

KRVAudioProcessorEditor::KRVAudioProcessorEditor (KRVAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      settingsTree (p.getSharedSettingsTree()),
      processor (p),
      parameterState (p.getValueTreeState())
{
    BuiltInResources::registerFonts();

    // The look reaches every component inside the editor through its parent chain.
    setLookAndFeel (&lookAndFeel);

    root = std::make_unique<KRV_GUI> (parameterState, processor, *this, settingsTree);
    skinListener.listenTo (*settingsTree);

    setResizable (true, true);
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

void KRVAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().isColourSpecified (juce::ResizableWindow::backgroundColourId)
                   ? getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId)
                   : juce::Colours::black);
}

void KRVAudioProcessorEditor::resized()
{
    if (root == nullptr)
        return;

    const float s = (float) getWidth() / nativeWidth;
    scaleTransform = juce::AffineTransform::scale (s);
    root->setTransform (scaleTransform);
    root->getPatchBrowser().setPopupTransform (scaleTransform);

    callOnAllChildren<KRV_GUI_Base> (this, [this] (KRV_GUI_Base* section) { section->transformChanged (scaleTransform); });

    if (initialised)
    {
        settingsTree->setProperty ("width", getWidth(), nullptr);
        settingsTree->setProperty ("height", getHeight(), nullptr);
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
