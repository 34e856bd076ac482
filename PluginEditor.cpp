#include "PluginEditor.h"

#include "PluginProcessor.h"
#include "gui/BuiltInResources.h"

#include "VK_Shared_Lib/parameters/VK_StateNodes.h"

namespace
{
/** Depth-first, pre-order visit of every descendant of parent that is a T (parent excluded). */
template <typename T>
void forEachBelow (juce::Component* parent, const std::function<void (T*)>& fn)
{
    for (auto* child : parent->getChildren())
    {
        if (auto* t = dynamic_cast<T*> (child))
            fn (t);
        forEachBelow<T> (child, fn);
    }
}
} // namespace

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

    setSize ((int) settingsTree->getProperty ("width", (int) nativeWidth / 2),
             (int) settingsTree->getProperty ("height", (int) nativeHeight / 2));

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

    root->transformChanged (scaleTransform);
    forEachBelow<KRV_GUI_Base> (root.get(), [this] (KRV_GUI_Base* section) { section->transformChanged (scaleTransform); });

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

    apply (root.get());
    forEachBelow<KRV_GUI_Base> (root.get(), apply);
}
