// The whole life of the plug-in as a host drives it: start-up, registration, the effect and its
// GUI, automation, the controls-state chunk, a view, tear-down and shut-down.

#include "AaxTestSupport.h"

#include "CACFUnknown.h"

#include <cstring>

using namespace standin;

// Every step uses objects made by the steps before it, so the order cannot change: start-up,
// registration, effect, GUI, automation, chunk, view, tear-down, shut-down.
TEST (HostDriver, WholeLife)
{
    // The live-object counts checked later are absolute, so the test needs zero library objects
    // alive before it starts.
    ASSERT_EQ (AAXCanUnloadNow (nullptr), 0) << "objects left alive by earlier tests";
    descriptionScript() = DescriptionScript();
    plugInLog().clear();

    // Start-up and registration.
    HostContext context;
    ASSERT_EQ (AAXStartup (context.unknown()), AAX_SUCCESS);
    IACFPluginDefinition* definition = nullptr;
    ASSERT_EQ (AAXRegisterPlugin (context.unknown(), &definition), AAX_SUCCESS);
    ASSERT_NE (definition, nullptr);
    HostCollection& collection = *context.collections.at (0);
    ASSERT_EQ (collection.effects.size(), 1u);
    EXPECT_EQ (collection.effects[0].first, "com.Vantik.Korvalinde2");
    EXPECT_EQ (collection.manufacturer, "Vantik");
    EXPECT_EQ (collection.packageNames.at (0), "Korvalinde2");
    EXPECT_EQ (collection.packageVersion, 0x10000u);
    HostEffectDescriptor* described = context.findEffect (collection.effects[0].second);
    ASSERT_NE (described, nullptr);
    // The create procs are read by position: index 0 makes the effect and index 1 makes the GUI,
    // in the order the descriptor stored them.
    auto createEffect = reinterpret_cast<AAX_CCreateObjectProc> (described->procs.at (0));
    auto createGUI = reinterpret_cast<AAX_CCreateObjectProc> (described->procs.at (1));

    // The effect parameters.
    CallLog hostLog;
    HostController controller (hostLog);
    IACFUnknown* effectObject = createEffect();
    void* effectInterface = nullptr;
    ASSERT_EQ (effectObject->QueryInterface (IID_IAAXEffectParametersV4, &effectInterface), ACF_OK);
    auto* effect = static_cast<AAX_IACFEffectParameters*> (effectInterface);
    // The controller gets the effect pointer so it can call back into the plug-in, for example to
    // answer set-value requests. It is cleared again before the effect's final Release.
    controller.plugIn = effect;
    ASSERT_EQ (effect->Initialize (controller.unknown()), AAX_SUCCESS);
    int32_t count = 0;
    effect->GetNumberOfParameters (&count);
    // The three parameters are the master bypass, Gain and Cutoff, the same three the view pushes
    // later.
    EXPECT_EQ (count, 3);
    AAX_CString bypass;
    effect->GetMasterBypassParameter (&bypass);
    EXPECT_STREQ (bypass.Get(), "MasterBypassID");

    // The GUI.
    IACFUnknown* guiObject = createGUI();
    void* guiInterface = nullptr;
    ASSERT_EQ (guiObject->QueryInterface (IID_IAAXEffectGUIV1, &guiInterface), ACF_OK);
    auto* gui = static_cast<AAX_IACFEffectGUI*> (guiInterface);
    ASSERT_EQ (gui->Initialize (controller.unknown()), AAX_SUCCESS);
    // A count of 2 means exactly the effect object and the GUI object are alive.
    EXPECT_EQ (AAXCanUnloadNow (nullptr), 2);

    // Automation: touch, a set-value request answered by the host, release; coefficients follow.
    EXPECT_EQ (effect->GenerateCoefficients(), AAX_SUCCESS);
    // The first pass posts three packets. Clearing packets and automation afterwards makes the
    // later counts cover only the changes made below.
    EXPECT_EQ (controller.packets.size(), 3u);
    controller.packets.clear();
    controller.automation.clear();
    EXPECT_EQ (effect->TouchParameter ("Gain"), AAX_SUCCESS);
    EXPECT_EQ (effect->SetParameterNormalizedValue ("Gain", 0.75), AAX_SUCCESS);
    EXPECT_EQ (effect->ReleaseParameter ("Gain"), AAX_SUCCESS);
    std::vector<std::string> sequence;
    for (const auto& event : controller.automation)
        sequence.push_back (event.kind);
    // The set-value request goes out between the touches and the releases, and the host's answer
    // comes back as a current-value post before the releases.
    EXPECT_EQ (sequence, (std::vector<std::string> { "touch", "touch", "request", "current", "release", "release" }));
    // Cutoff is updated as the host would update it, with no request sent.
    EXPECT_EQ (effect->UpdateParameterNormalizedValue ("Cutoff", 0.5, 0), AAX_SUCCESS);
    double gain = 0.0;
    effect->GetParameterNormalizedValue ("Gain", &gain);
    EXPECT_DOUBLE_EQ (gain, 0.75);
    AAX_CString shown;
    effect->GetParameterValueString ("Gain", &shown, 8);
    EXPECT_STREQ (shown.Get(), "0.750");
    int32_t changes = 0;
    effect->GetNumberOfChanges (&changes);
    // Two changes are counted, one for Gain and one for Cutoff.
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (effect->GenerateCoefficients(), AAX_SUCCESS);
    // Only the two changed parameters post packets on the second pass.
    ASSERT_EQ (controller.packets.size(), 2u);
    float posted = 0.0f;
    std::memcpy (&posted, controller.packets[0].bytes.data(), sizeof (float)); // "Cutoff" sorts before "Gain"
    EXPECT_EQ (posted, 0.5f);

    // Save the 'elck' chunk, change everything, restore it.
    uint32_t size = 0;
    ASSERT_EQ (effect->GetChunkSize (cControlsStateChunkID, &size), AAX_SUCCESS);
    // Worked total: 4 + 16 + 20 = 40 bytes.
    EXPECT_EQ (size, 4u + (8u + 8u) + (12u + 8u)); // "d_Gain" and "d_Cutoff" with their doubles, the bypass filtered
    // The record is allocated at the reported size, and its chunk ID is set before GetChunk fills
    // it.
    ChunkRecord saved (size);
    saved.get()->fChunkID = cControlsStateChunkID;
    ASSERT_EQ (effect->GetChunk (cControlsStateChunkID, saved.get()), AAX_SUCCESS);
    EXPECT_EQ (saved.get()->fSize, static_cast<int32_t> (size));

    effect->SetParameterNormalizedValue ("Gain", 0.0);
    effect->SetParameterNormalizedValue ("Cutoff", 1.0);
    // equal starts at 1, so the 0 read back proves the comparison wrote its answer.
    AAX_CBoolean equal = 1;
    effect->CompareActiveChunk (saved.get(), &equal);
    EXPECT_EQ (equal, 0);
    ASSERT_EQ (effect->SetChunk (cControlsStateChunkID, saved.get()), AAX_SUCCESS);
    effect->GetParameterNormalizedValue ("Gain", &gain);
    EXPECT_DOUBLE_EQ (gain, 0.75);
    double cutoff = 0.0;
    effect->GetParameterNormalizedValue ("Cutoff", &cutoff);
    EXPECT_DOUBLE_EQ (cutoff, 0.5);
    effect->CompareActiveChunk (saved.get(), &equal);
    EXPECT_EQ (equal, 1);

    // Open and close a view.
    CallLog viewLog;
    HostViewContainer view (viewLog);
    // The plug-in log is cleared so the GUI entries below list only what SetViewContainer
    // triggered.
    plugInLog().clear();
    ASSERT_EQ (gui->SetViewContainer (view.unknown()), AAX_SUCCESS);
    // Opening a view first creates the container and then pushes every parameter to the GUI in
    // parameter order.
    EXPECT_EQ (plugInLog().entriesStartingWith ("GUI."),
               (std::vector<std::string> { "GUI.CreateViewContainer()", "GUI.ParameterUpdated(MasterBypassID)", "GUI.ParameterUpdated(Gain)",
                                           "GUI.ParameterUpdated(Cutoff)" }));
    ASSERT_EQ (gui->SetViewContainer (nullptr), AAX_SUCCESS);
    EXPECT_EQ (plugInLog().last(), "GUI.DeleteViewContainer");

    // Tear-down.
    EXPECT_EQ (gui->Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ (gui->Release(), 0u);
    EXPECT_EQ (effect->Uninitialize(), AAX_SUCCESS);
    // The controller's pointer is cleared before the final Release, so the host holds no pointer
    // to a destroyed effect.
    controller.plugIn = nullptr;
    EXPECT_EQ (effect->Release(), 0u);
    // Both objects are gone, so the library count drops back to zero.
    EXPECT_EQ (AAXCanUnloadNow (nullptr), 0);

    EXPECT_EQ (controller.refCount(), 0);
    // Each registration count must be zero, so every parameter registered with the host was also
    // unregistered.
    for (const auto& registration : controller.registered)
        EXPECT_EQ (registration.second, 0) << registration.first;

    // The definition is released before shut-down so allReleased below can find every host object
    // freed.
    definition->Release();
    EXPECT_EQ (AAXShutdown (nullptr), AAX_SUCCESS);
    std::string which;
    EXPECT_TRUE (context.allReleased (&which)) << which;
    EXPECT_TRUE (context.services.traces.empty());
    EXPECT_TRUE (context.services.asserts.empty());
}
