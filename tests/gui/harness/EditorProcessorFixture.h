#pragma once

// The real instrument processor for editor tests: a fresh KRVAudioProcessor (all 609 host
// parameters, macros, controller manager) per test, with no properties file left behind.

#include "Paths.h"
#include "PluginProcessor.h"
#include "VK_Shared_Lib/parameters/VK_AudioThread.h"
#include "VK_Shared_Lib/parameters/VK_MacroProcessorParameter.h"
#include "harness/GuiHarness.h"

#include <gtest/gtest.h>

namespace krvgui
{
/** A fresh processor without a properties file before or after it. */
struct ProcessorUnderTest
{
    ProcessorUnderTest()
    {
        Paths::getPluginPropertiesFile().deleteFile();
        processor = std::make_unique<KRVAudioProcessor>();
    }

    ~ProcessorUnderTest()
    {
        processor.reset();
        Paths::getPluginPropertiesFile().deleteFile();
    }

    std::unique_ptr<KRVAudioProcessor> processor;
};

/** Fixture with the processor. It is built before and destroyed after every control a derived
    fixture holds, as an editor always closes before its processor. */
struct EditorProcessorFixture : ::testing::Test
{

    juce::AudioProcessorValueTreeState& state() { return processor->getValueTreeState(); }
    juce::UndoManager& undo() { return *state().undoManager; }

    /** The host parameter; the test fails at once when the tree has none. */
    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = state().getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (("no parameter " + id).toStdString());
        return *p;
    }

    float real (const juce::String& id) { auto& p = param (id); return p.convertFrom0to1 (p.getValue()); }
    float norm (const juce::String& id) { return param (id).getValue(); }

    vantik::MacroProcessorParameter& macro (int k)
    {
        auto* m = dynamic_cast<vantik::MacroProcessorParameter*> (state().getParameter ("macro" + juce::String (k)));
        if (m == nullptr)
            throw std::runtime_error ("no macro");
        return *m;
    }

    vantik::MidiCCManager& controllers() { return processor->getMidiCCManager(); }

    ProcessorUnderTest owner;
    std::unique_ptr<KRVAudioProcessor>& processor = owner.processor;
};
} // namespace krvgui
