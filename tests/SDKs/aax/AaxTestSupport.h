#pragma once
// Fixtures shared by the library's tests: host services started on a stand-in host context, and
// an effect-parameters object initialised on a stand-in controller.

#include "StandInHost.h"
#include "TestPlugIn.h"

#include "AAX_Init.h"

#include <gtest/gtest.h>

namespace aaxtest
{
/** Host services started on a stand-in context, so traces and assertion reports are recorded. */
class HostedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (AAXStartup (context.unknown()), AAX_SUCCESS);
        standin::plugInLog().clear();
    }
    void TearDown() override { AAXShutdown (nullptr); }

    std::vector<standin::Trace>& traces() { return context.services.traces; }
    std::vector<standin::AssertReport>& asserts() { return context.services.asserts; }

    standin::HostContext context;
};

/** A test effect initialised on a stand-in controller; uninitialised and released at the end. */
class EffectOnHost
{
public:
    explicit EffectOnHost (std::vector<standin::ParameterDef> definitions = standin::TestEffectParameters::defaultParameters(), bool initialise = true)
        : controller (log), effect (new standin::TestEffectParameters (std::move (definitions)))
    {
        effect->AddRef();
        controller.plugIn = effect;
        if (initialise)
            initResult = effect->Initialize (controller.unknown());
    }

    ~EffectOnHost()
    {
        effect->Uninitialize();
        controller.plugIn = nullptr;
        effect->Release();
    }

    EffectOnHost (const EffectOnHost&) = delete;
    EffectOnHost& operator= (const EffectOnHost&) = delete;

    double value (const char* id) const
    {
        double v = -1.0;
        effect->GetParameterNormalizedValue (id, &v);
        return v;
    }

    standin::CallLog log;
    standin::HostController controller;
    standin::TestEffectParameters* effect;
    AAX_Result initResult = AAX_SUCCESS;
};
} // namespace aaxtest
