#pragma once
// The plug-in side used with the stand-in host: a description callback (the framework's
// GetEffectDescriptions) with the instrument's identity, a small effect-parameters object and a
// GUI object that logs what the library asks of it.

#include "StandInHost.h"

#include "AAX_CEffectGUI.h"
#include "AAX_CEffectParameters.h"
#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"

#include <functional>
#include <string>
#include <vector>

namespace standin
{
/** Controls what the description callback does. */
struct DescriptionScript
{
    AAX_Result result = AAX_SUCCESS;    // returned after describing
    bool throwStandardException = false;
    bool throwOther = false;
    int calls = 0;
    AAX_CCreateObjectProc createEffect = nullptr;
    AAX_CCreateObjectProc createGUI = nullptr;
};

DescriptionScript& descriptionScript();

/** The plug-in's identity as it describes itself. */
inline constexpr const char* kEffectID = "com.Vantik.Korvalinde2";
inline constexpr const char* kManufacturer = "Vantik";
inline constexpr const char* kPackage = "Korvalinde2";
inline constexpr uint32_t kPackageVersion = 0x10000;
inline constexpr uint32_t kCategory = 2048;

/** Plug-in side events (GUI hooks, effect hooks), in order. */
CallLog& plugInLog();

struct ParameterDef
{
    std::string id;
    std::string name;
    float defaultValue;
};

/** An effect-parameters object with float parameters on a 0..1 linear taper, one packet each. */
class TestEffectParameters : public AAX_CEffectParameters
{
public:
    explicit TestEffectParameters (std::vector<ParameterDef> definitions = defaultParameters());
    ~TestEffectParameters() override;

    static std::vector<ParameterDef> defaultParameters();
    static IACFUnknown* Create();

    AAX_Result EffectInit() override;

    AAX_CParameterManager& manager() { return mParameterManager; }
    AAX_CPacketDispatcher& dispatcher() { return mPacketDispatcher; }
    AAX_CChunkDataParser& parser() { return mChunkParser; }
    const std::set<std::string>& filtered() const { return mFilteredParameters; }
    int32_t changes() const { return mNumPlugInChanges; }
    AAX_IAutomationDelegate* automation() { return mAutomationDelegate; }

    std::vector<ParameterDef> definitions;
    AAX_Result effectInitResult = AAX_SUCCESS;
    bool registerPackets = true;
};

/** Adds a float parameter with the plug-in layer's usual delegates. */
AAX_CParameter<float>* makeParameter (const std::string& id, const std::string& name, float defaultValue, bool automatable = true);

/** A GUI object that logs the subclass hooks into plugInLog(). */
class TestEffectGUI : public AAX_CEffectGUI
{
public:
    TestEffectGUI();
    ~TestEffectGUI() override;
    static IACFUnknown* Create();

    AAX_Result ParameterUpdated (AAX_CParamID id) override;

    using AAX_CEffectGUI::UpdateAllParameters;

protected:
    void CreateViewContents() override;
    void CreateViewContainer() override;
    void DeleteViewContainer() override;
};

/** Live objects of the two test classes. */
int liveTestEffects();
int liveTestGUIs();
} // namespace standin
