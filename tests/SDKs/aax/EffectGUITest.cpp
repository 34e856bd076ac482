// The effect GUI base driven by the stand-in host.

#include "AaxTestSupport.h"

#include "AAX_IController.h"
#include "CACFUnknown.h"

#include <algorithm>

using namespace standin;

namespace
{
/** A GUI on the stand-in controller, with the test effect reachable through it. */
class EffectGUI : public aaxtest::HostedTest
{
protected:
    void SetUp() override
    {
        HostedTest::SetUp();
        gui = new TestEffectGUI();
        gui->AddRef();
    }

    // TearDown calls Uninitialize before Release so the GUI gives back its effect and controller
    // references while the host objects still live. The call is harmless when a test already
    // uninitialised, because a second Uninitialize returns success and runs no hook. Release
    // returning 0 checks that the test left no extra reference on the GUI.
    void TearDown() override
    {
        gui->Uninitialize();
        EXPECT_EQ (gui->Release(), 0u);
        HostedTest::TearDown();
    }

    // guiEvents gives only the method names, so hook order can be compared. updates keeps the
    // ParameterUpdated entries, which carry the parameter ID in parentheses, so the announcement
    // order can be checked.
    std::vector<std::string> guiEvents() const { return plugInLog().methods(); }
    std::vector<std::string> updates() const { return plugInLog().entriesStartingWith ("GUI.ParameterUpdated"); }

    aaxtest::EffectOnHost effect;
    // viewLog is declared before view and otherView because both containers are built with a
    // reference to it, and members are constructed in declaration order.
    CallLog viewLog;
    HostViewContainer view { viewLog };
    HostViewContainer otherView { viewLog };
    // gui is set in SetUp with one reference owned by the fixture. Tests call Initialize
    // themselves, so a test can change effect.controller first.
    TestEffectGUI* gui = nullptr;
};
} // namespace

TEST_F (EffectGUI, InitialiseReachesTheEffectAndBuildsTheContents)
{
    // The effect's reference count is read as AddRef minus one and then balanced by Release.
    // Initialize must add exactly one reference to the effect, and Uninitialize must give it back.
    const int before = effect.effect->AddRef() - 1;
    effect.effect->Release();
    EXPECT_EQ (gui->Initialize (effect.controller.unknown()), AAX_SUCCESS);
    EXPECT_EQ (gui->GetEffectParameters(), static_cast<AAX_IACFEffectParameters*> (effect.effect));
    EXPECT_EQ (effect.effect->AddRef() - 1, static_cast<acfUInt32> (before + 1));
    effect.effect->Release();
    EXPECT_NE (gui->Transport(), nullptr);
    // After Initialize, CreateViewContents is the only hook run. Type 0 and a null pointer mean no
    // view is attached yet.
    EXPECT_EQ (guiEvents(), (std::vector<std::string> { "GUI.CreateViewContents" }));
    EXPECT_EQ (gui->GetViewContainerType(), 0);
    EXPECT_EQ (gui->GetViewContainerPtr(), nullptr);

    gui->Uninitialize();
    EXPECT_EQ (gui->GetEffectParameters(), nullptr);
    EXPECT_EQ (effect.effect->AddRef() - 1, static_cast<acfUInt32> (before));
    effect.effect->Release();
}

TEST_F (EffectGUI, InitialiseWithoutControllerIsNotInitialised)
{
    // A null controller fails before any hook runs. GetController still returns an object, and its
    // calls answer AAX_ERROR_NULL_OBJECT instead of reaching a host.
    EXPECT_EQ (gui->Initialize (nullptr), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_TRUE (guiEvents().empty());
    EXPECT_EQ (gui->Transport(), nullptr);
    EXPECT_NE (gui->GetController(), nullptr);
    float rate = 0.0f;
    EXPECT_EQ (gui->GetController()->GetSampleRate (&rate), AAX_ERROR_NULL_OBJECT);
}

TEST_F (EffectGUI, OpeningAViewAnnouncesEveryParameterInOrder)
{
    gui->Initialize (effect.controller.unknown());
    plugInLog().clear();
    // Attaching a view runs CreateViewContainer first, then one ParameterUpdated per effect
    // parameter in the effect's own order: bypass, Gain, Cutoff. Type 2 and the native view
    // pointer come from the host container.
    EXPECT_EQ (gui->SetViewContainer (view.unknown()), AAX_SUCCESS);
    EXPECT_EQ (guiEvents(), (std::vector<std::string> { "GUI.CreateViewContainer", "GUI.ParameterUpdated", "GUI.ParameterUpdated", "GUI.ParameterUpdated" }));
    EXPECT_EQ (updates(), (std::vector<std::string> { "GUI.ParameterUpdated(MasterBypassID)", "GUI.ParameterUpdated(Gain)", "GUI.ParameterUpdated(Cutoff)" }));
    EXPECT_EQ (gui->GetViewContainerType(), 2);
    EXPECT_EQ (gui->GetViewContainerPtr(), &view.nativeView);
}

TEST_F (EffectGUI, ReplacingTheViewDoesNotDetach)
{
    gui->Initialize (effect.controller.unknown());
    gui->SetViewContainer (view.unknown());
    plugInLog().clear();
    // A second SetViewContainer builds the container again and announces all three parameters
    // again, but it never calls DeleteViewContainer for the previous view.
    gui->SetViewContainer (otherView.unknown());
    const auto events = guiEvents();
    ASSERT_FALSE (events.empty());
    EXPECT_EQ (events.front(), "GUI.CreateViewContainer");
    EXPECT_EQ (std::count (events.begin(), events.end(), "GUI.DeleteViewContainer"), 0);
    EXPECT_EQ (updates().size(), 3u);
    EXPECT_EQ (gui->GetViewContainerPtr(), &otherView.nativeView);
}

TEST_F (EffectGUI, ClosingWithoutAViewStillDetaches)
{
    // A null view detaches even when Initialize was never called: DeleteViewContainer runs and the
    // call still returns success.
    EXPECT_EQ (gui->SetViewContainer (nullptr), AAX_SUCCESS);
    EXPECT_EQ (guiEvents(), (std::vector<std::string> { "GUI.DeleteViewContainer" }));
}

TEST_F (EffectGUI, UninitialiseDetachesFirstAndOnlyOnce)
{
    gui->Initialize (effect.controller.unknown());
    gui->SetViewContainer (view.unknown());
    plugInLog().clear();
    // Uninitialize runs DeleteViewContainer while the view is still held, then clears both the
    // view and the controller. That is why the second call finds nothing to detach and logs no
    // event.
    EXPECT_EQ (gui->Uninitialize(), AAX_SUCCESS);
    EXPECT_EQ (guiEvents(), (std::vector<std::string> { "GUI.DeleteViewContainer" }));
    EXPECT_EQ (gui->GetViewContainer(), nullptr);
    EXPECT_EQ (gui->GetController(), nullptr);
    plugInLog().clear();
    EXPECT_EQ (gui->Uninitialize(), AAX_SUCCESS);
    EXPECT_TRUE (guiEvents().empty());
}

TEST_F (EffectGUI, WithoutEffectParametersNothingIsAnnounced)
{
    // leaveOut hides the effect-parameters interface from the controller's query, so the GUI has
    // no effect and attaching a view announces no parameter.
    effect.controller.leaveOut (IID_IAAXEffectParametersV1);
    gui->Initialize (effect.controller.unknown());
    EXPECT_EQ (gui->GetEffectParameters(), nullptr);
    plugInLog().clear();
    gui->SetViewContainer (view.unknown());
    EXPECT_TRUE (updates().empty());

    // The second case uses an effect with an empty parameter list, so UpdateAllParameters has
    // nothing to walk. The extra GUI needs its own AddRef and Release because the fixture manages
    // only gui.
    aaxtest::EffectOnHost empty (std::vector<ParameterDef> {});
    TestEffectGUI* other = new TestEffectGUI();
    other->AddRef();
    other->Initialize (empty.controller.unknown());
    plugInLog().clear();
    other->UpdateAllParameters();
    EXPECT_TRUE (updates().empty());
    other->Uninitialize();
    other->Release();
}

TEST_F (EffectGUI, DefaultAnswers)
{
    AAX_Point size;
    size.horz = 12.0f;
    // The base-class GetViewSize is named explicitly, which bypasses any override in
    // TestEffectGUI. It returns success and leaves the point unchanged at 12.
    EXPECT_EQ (gui->AAX_CEffectGUI::GetViewSize (&size), AAX_SUCCESS);
    EXPECT_EQ (size.horz, 12.0f);
    AAX_CString label ("keep");
    // The default custom label fails with AAX_ERROR_NULL_OBJECT and leaves the caller's string as
    // it was.
    EXPECT_EQ (gui->GetCustomLabel (0, &label), AAX_ERROR_NULL_OBJECT);
    EXPECT_STREQ (label.Get(), "keep");
    EXPECT_EQ (gui->Draw (nullptr), AAX_SUCCESS);
    EXPECT_EQ (gui->TimerWakeup(), AAX_SUCCESS);
    EXPECT_EQ (gui->NotificationReceived (1, nullptr, 0), AAX_SUCCESS);
    EXPECT_EQ (gui->SetControlHighlightInfo ("Gain", 1, 0), AAX_SUCCESS);
}

// A GUI destroyed while it still holds a view must not reach its (gone) subclass.
TEST_F (EffectGUI, DestroyingWithAViewHeldReachesNoSubclassHook)
{
    auto* orphan = new TestEffectGUI();
    orphan->AddRef();
    orphan->Initialize (effect.controller.unknown());
    orphan->SetViewContainer (view.unknown());
    const int effectRefs = static_cast<int> (effect.effect->AddRef()) - 1;
    effect.effect->Release();
    plugInLog().clear();
    // The last Release destroys the GUI while it still holds a view and the effect. No hook may be
    // logged, and the effect's count must drop by exactly one.
    EXPECT_EQ (orphan->Release(), 0u);
    EXPECT_TRUE (guiEvents().empty());
    EXPECT_EQ (static_cast<int> (effect.effect->AddRef()) - 1, effectRefs - 1);
    effect.effect->Release();
}

namespace
{
/** Logs every host-facing operation without touching its arguments. */
class GuiSlotProbe : public AAX_CEffectGUI
{
public:
// Each generated override only records its own name and returns success, without reading its
// arguments. callSlotWithZeros can therefore pass zeros for every parameter. The const methods are
// written out by hand, which is why log is mutable.
#define PROBE(name, sig) AAX_Result name sig override { log.push_back (#name); return AAX_SUCCESS; }
    PROBE (Initialize, (IACFUnknown*))
    PROBE (Uninitialize, ())
    PROBE (NotificationReceived, (AAX_CTypeID, const void*, uint32_t))
    PROBE (SetViewContainer, (IACFUnknown*))
    AAX_Result GetViewSize (AAX_Point*) const override { log.push_back ("GetViewSize"); return AAX_SUCCESS; }
    PROBE (Draw, (AAX_Rect*))
    PROBE (TimerWakeup, ())
    PROBE (ParameterUpdated, (AAX_CParamID))
    AAX_Result GetCustomLabel (AAX_EPlugInStrings, AAX_IString*) const override { log.push_back ("GetCustomLabel"); return AAX_SUCCESS; }
    PROBE (SetControlHighlightInfo, (AAX_CParamID, AAX_CBoolean, AAX_EHighlightColor))
#undef PROBE
    void CreateViewContents() override { log.push_back ("CreateViewContents"); }
    void CreateViewContainer() override { log.push_back ("CreateViewContainer"); }
    void DeleteViewContainer() override { log.push_back ("DeleteViewContainer"); }
    void UpdateAllParameters() override { log.push_back ("UpdateAllParameters"); }
    mutable std::vector<std::string> log;
};
} // namespace

TEST (EffectGUITable, EverySlotReachesItsOperation)
{
    const std::vector<std::string> expected { "Initialize", "Uninitialize", "NotificationReceived", "SetViewContainer", "GetViewSize",
                                              "Draw", "TimerWakeup", "ParameterUpdated", "GetCustomLabel", "SetControlHighlightInfo" };
    auto* probe = new GuiSlotProbe();
    AAX_IACFEffectGUI* table = probe;
    // Slot 1 is AddRef. The probe comes from new with no reference, so the first AddRef returns 1.
    EXPECT_EQ ((callSlot<acfUInt32> (table, 1)), 1u);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        probe->log.clear();
        // Slots 0 to 2 belong to the unknown interface, so name i of expected sits in slot i + 3,
        // covering slots 3 to 12.
        callSlotWithZeros (table, i + 3);
        ASSERT_EQ (probe->log.size(), 1u) << i;
        EXPECT_EQ (probe->log[0], expected[i]) << "slot " << i + 3;
    }
    // Plug-in side: InternalQueryInterface (13), destructor (14, 15), the three hooks, UpdateAllParameters.
    void* out = nullptr;
    // Slot 13 is InternalQueryInterface. Asked for the GUI interface, it hands back the table
    // pointer itself.
    EXPECT_EQ ((callSlot<ACFRESULT, AAX_IACFEffectGUI, const acfIID&, void**> (table, 13, IID_IAAXEffectGUIV1, &out)), ACF_OK);
    EXPECT_EQ (out, static_cast<void*> (table));
    probe->log.clear();
    // Slots 14 and 15 are skipped because calling the destructor would destroy the probe.
    for (size_t slot = 16; slot <= 19; ++slot)
        callSlotWithZeros (table, slot);
    EXPECT_EQ (probe->log, (std::vector<std::string> { "CreateViewContents", "CreateViewContainer", "DeleteViewContainer", "UpdateAllParameters" }));
    void* unknown = nullptr;
    EXPECT_EQ ((callSlot<ACFRESULT, AAX_IACFEffectGUI, const acfIID&, void**> (table, 0, IID_IACFUnknown, &unknown)), ACF_OK);
    // Three references are held at this point: slot 1 and the two successful queries at slots 13
    // and 0. Each Release through slot 2 counts down, and the last one destroys the probe.
    EXPECT_EQ ((callSlot<acfUInt32> (table, 2)), 2u);
    EXPECT_EQ ((callSlot<acfUInt32> (table, 2)), 1u);
    EXPECT_EQ ((callSlot<acfUInt32> (table, 2)), 0u);
}
