/*
 * A scripted description callback registers one effect whose create functions build a parameters
 * object and a GUI object, and both report what the library does with them. The callback reads its
 * behaviour from the shared DescriptionScript and counts its calls there, so a test sets the
 * script's fields before the library describes the plug-in and reads the count afterwards. The two
 * classes move live counters in their constructors and destructors, and their hooks append to the
 * shared plugInLog. A test can therefore check both which objects are still alive and the order of
 * the calls they received.
 */
#include "TestPlugIn.h"

#include "AAX_ICollection.h"
#include "AAX_IComponentDescriptor.h"
#include "AAX_IDescriptionHost.h"
#include "AAX_IEffectDescriptor.h"
#include "AAX_IFeatureInfo.h"
#include "AAX_IPropertyMap.h"
#include "AAX_Init.h"

#include <atomic>
#include <stdexcept>

namespace standin
{
namespace
{
// Incremented in each constructor and decremented in each destructor of the matching test class,
// so a count above zero after the library has let go shows an object that was never destroyed;
// atomic so the count stays exact whichever thread makes or destroys an object.
std::atomic<int> gLiveEffects { 0 };
std::atomic<int> gLiveGUIs { 0 };

// Does nothing: the description only needs a function address to register as the native process
// procedure and as its pointer property.
void testProcessProc (void* const[], const void*) {}
} // namespace

DescriptionScript& descriptionScript()
{
    // Function-local static, so the script is created at first use and lives for the whole run;
    // nothing here resets its fields between tests.
    static DescriptionScript script;
    return script;
}

CallLog& plugInLog()
{
    static CallLog log;
    return log;
}

int liveTestEffects() { return gLiveEffects.load(); }
int liveTestGUIs() { return gLiveGUIs.load(); }

AAX_CParameter<float>* makeParameter (const std::string& id, const std::string& name, float defaultValue, bool automatable)
{
    // The caller gets a new object; EffectInit passes it straight to the parameter manager.
    return new AAX_CParameter<float> (id.c_str(), AAX_CString (name.c_str()), defaultValue,
                                      AAX_CLinearTaperDelegate<float, 0> (0.0f, 1.0f),
                                      AAX_CNumberDisplayDelegate<float, 3u, 0u>(), automatable);
}

TestEffectParameters::TestEffectParameters (std::vector<ParameterDef> s) : definitions (std::move (s)) { ++gLiveEffects; }
TestEffectParameters::~TestEffectParameters() { --gLiveEffects; }

std::vector<ParameterDef> TestEffectParameters::defaultParameters()
{
    return { { "MasterBypassID", "Master Bypass", 0.0f }, { "Gain", "Gain", 0.5f }, { "Cutoff", "Cutoff", 0.25f } };
}

IACFUnknown* TestEffectParameters::Create()
{
    // The cast selects the effect-parameters interface base before the implicit conversion to
    // IACFUnknown, so the pointer handed back is adjusted through that base.
    return static_cast<AAX_IACFEffectParameters*> (new TestEffectParameters());
}

AAX_Result TestEffectParameters::EffectInit()
{
    plugInLog().add ("Effect.EffectInit");
    // A test can make initialisation fail; the call is still logged first, and in that case no
    // parameters or packets are added.
    if (effectInitResult != AAX_SUCCESS)
        return effectInitResult;

    // Packet fields are numbered from 0 in definition order and advance only when a packet is
    // registered: the three default definitions get 0, 1 and 2.
    AAX_CFieldIndex field = 0;
    for (const auto& definition : definitions)
    {
        mParameterManager.AddParameter (makeParameter (definition.id, definition.name, definition.defaultValue));
        if (registerPackets)
            mPacketDispatcher.RegisterPacket (definition.id.c_str(), field++);
    }
    return AAX_SUCCESS;
}

TestEffectGUI::TestEffectGUI() { ++gLiveGUIs; }
TestEffectGUI::~TestEffectGUI() { --gLiveGUIs; }

IACFUnknown* TestEffectGUI::Create()
{
    return static_cast<AAX_IACFEffectGUI*> (new TestEffectGUI());
}

AAX_Result TestEffectGUI::ParameterUpdated (AAX_CParamID id)
{
    plugInLog().add ("GUI.ParameterUpdated", str (id));
    return AAX_SUCCESS;
}

void TestEffectGUI::CreateViewContents() { plugInLog().add ("GUI.CreateViewContents"); }
void TestEffectGUI::CreateViewContainer() { plugInLog().add ("GUI.CreateViewContainer"); }
void TestEffectGUI::DeleteViewContainer() { plugInLog().add ("GUI.DeleteViewContainer"); }
} // namespace standin

// The framework's description callback, as the wrapper would describe this instrument.
AAX_Result GetEffectDescriptions (AAX_ICollection* collection)
{
    using namespace standin;
    auto& script = descriptionScript();
    // Counted before either throw, so a test sees the call even when the callback fails by
    // throwing; throwOther is checked first, so with both flags set the int is what is thrown.
    ++script.calls;
    if (script.throwOther)
        throw 42;
    if (script.throwStandardException)
        throw std::runtime_error ("description failed");

    const AAX_IFeatureInfo* stemFormats = nullptr;
    // A collection without a description host leaves stemFormats null, and the stem-format queries
    // below are skipped.
    if (const AAX_IDescriptionHost* host = collection->DescriptionHost())
        stemFormats = host->AcquireFeatureProperties (AAXATTR_ClientFeature_StemFormat);

    AAX_IEffectDescriptor* effect = collection->NewDescriptor();
    if (effect == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    effect->AddName (kPackage);
    effect->AddCategory (kCategory);
    // A non-null script override replaces the default create function, so a test can supply its
    // own factory for either object.
    effect->AddProcPtr (reinterpret_cast<void*> (script.createGUI != nullptr ? script.createGUI : &TestEffectGUI::Create), 1);
    effect->AddProcPtr (reinterpret_cast<void*> (script.createEffect != nullptr ? script.createEffect : &TestEffectParameters::Create), 0);

    if (stemFormats != nullptr)
    {
        AAX_ESupportLevel level = 0;
        // The support level is read and the acquired properties deleted only to exercise the
        // host's feature-info calls; neither value is used.
        stemFormats->SupportLevel (level);
        delete stemFormats->AcquireProperties();
    }

    AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
    component->AddAudioOut (0);
    component->AddMIDINode (1, 0, "Korvalinde2", 0xFFFFu);
    component->AddMIDINode (2, 0, "Korvalinde2 Out", 0xFFFFu);
    AAX_IPropertyMap* properties = component->NewPropertyMap();
    // Receives the selector of the registered process procedure; it is not read afterwards.
    AAX_CSelector procID = 0;
    if (properties != nullptr)
    {
        properties->AddProperty (AAX_eProperty_PlugInID_Native, static_cast<AAX_CPropertyValue> (AAX_FourCC ('K', 'r', 'v', 'n')));
        properties->AddPointerProperty (AAX_eProperty_NativeProcessProc, reinterpret_cast<const void*> (&testProcessProc));
    }
    // Called even when no property map was made, in which case properties is null.
    component->AddProcessProc_Native (&testProcessProc, properties, nullptr, nullptr, &procID);
    effect->AddComponent (component);

    collection->AddEffect (kEffectID, effect);
    collection->SetManufacturerName (kManufacturer);
    collection->AddPackageName (kPackage);
    collection->SetPackageVersion (kPackageVersion);

    delete stemFormats;
    // The scripted result is returned only after the description is complete, so a test sees how a
    // failing result is handled when the collection is already filled in.
    return script.result;
}
