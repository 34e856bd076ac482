#pragma once

// The look of the editor's 140-pixel knobs: the normal knob look with the corona and the XMod focus
// corners closer to the control's edges. Message thread only.

#include "KRV_Knob_LookAndFeel.h"

class KRV_SmallKnob_LookAndFeel : public KRV_Knob_LookAndFeel
{
public:
    explicit KRV_SmallKnob_LookAndFeel (ImageSource source = sharedImages()) : KRV_Knob_LookAndFeel (std::move (source))
    {
        coronaInset = 45;
        highlightInset = 23;
    }
};
