// The instrument's module base (KorvalindeAudioProcessorBase: patch-change flag, patch loads) and the platform's vector routines.
#include "support/ParameterFixture.h"
#include "synth/ParameterIDs.h"
#include "VK_Shared_Lib/platform/Accelerate.h"
#include "support/TestSupport.h"
#include "synth/KorvalindeAudioProcessorBase.h"

#include <gtest/gtest.h>

TEST (KorvalindeAudioProcessorBase, PatchChangeFlagFollowsTheNotifications)
{
    krvtest::TreeHolder holder { krvtest::smallLayout() };
    // The module is built with a null third argument and starts with no patch manager.
    KorvalindeAudioProcessorBase module (holder.tree, 44100.0f, nullptr);
    VKJuce_UniversalPatchManager manager (holder.tree);

    EXPECT_EQ (module.getPatchManager(), nullptr);
    EXPECT_FALSE (module.isPatchChangePending());

    manager.addListener (&module);
    manager.addListener (&module); // a second add does nothing

    juce::ValueTree patch ("patch");
    juce::ValueTree params (paramDataID);
    params.appendChild (juce::ValueTree ("PARAM", { { "id", "f" }, { "value", 0.75f } }), nullptr);
    // The patch includes an id the layout lacks, next to a real one. The restore still sets "f".
    params.appendChild (juce::ValueTree ("PARAM", { { "id", "nope" }, { "value", 1.0f } }), nullptr);
    patch.appendChild (params, nullptr);

    manager.restoreState (patch);
    EXPECT_TRUE (module.isPatchChangePending()); // synchronous
    EXPECT_FLOAT_EQ (holder.tree.getParameter ("f")->getValue(), 0.75f);

    krvtest::drainMessages(); // patchChanged arrives on the message thread
    EXPECT_FALSE (module.isPatchChangePending());
    manager.removeListener (&module);
}

TEST (KorvalindeAudioProcessorBase, PatchLoadSkipsLockedAndNonPatchParameters)
{
    krvtest::TreeHolder holder { krvtest::smallLayout() };
    VKJuce_UniversalPatchManager manager (holder.tree);
    // "f" is locked and "b" is excluded from patches, so the restore below must leave both at 0.
    vantik::ProcessorParameterBase::of (holder.tree.getParameter ("f"))->locked = true;
    vantik::ProcessorParameterBase::of (holder.tree.getParameter ("b"))->loadsFromPatch = false;

    juce::ValueTree params (paramDataID);
    params.appendChild (juce::ValueTree ("PARAM", { { "id", "f" }, { "value", 0.75f } }), nullptr);
    params.appendChild (juce::ValueTree ("PARAM", { { "id", "b" }, { "value", 1.0f } }), nullptr);
    params.appendChild (juce::ValueTree ("PARAM", { { "id", "i" }, { "value", 3.0 / 9.0 } }), nullptr); // stored values are normalised
    manager.restoreParameters (params);

    EXPECT_EQ (holder.tree.getParameter ("f")->getValue(), 0.0f);
    EXPECT_EQ (holder.tree.getParameter ("b")->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (holder.tree.getParameter ("i")->getValue(), 3.0f / 9.0f);
}

TEST (Platform, VectorRoutinesHonourStrides)
{
    float v[8] { 1, 2, 3, 4, 5, 6, 7, 8 };
    const float two = 2.0f;
    // The arguments are source, stride, pointer to the scalar, destination, stride and count. The
    // first four values double to 2, 4, 6, 8, and v[4] is untouched.
    vDSP_vsmul (v, 1, &two, v, 1, 4);
    EXPECT_EQ (v[3], 8.0f);
    EXPECT_EQ (v[4], 5.0f);
    // Stride 2 with count 4 clears indices 0, 2, 4 and 6, so the odd ones keep 4 (2 doubled) and
    // 8.
    vDSP_vclr (v, 2, 4);
    EXPECT_EQ (v[0], 0.0f);
    EXPECT_EQ (v[1], 4.0f);
    EXPECT_EQ (v[6], 0.0f);
    EXPECT_EQ (v[7], 8.0f);
}
