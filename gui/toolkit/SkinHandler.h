#pragma once

// The editor skin a panel follows. The editor stores a new skin in every panel's handler before
// it calls the panel's skinChanged. Message thread only.

class SkinHandler
{
public:
    /** The skins, named as their background image folders ("Backgrounds/Light" ...). */
    enum Skin : int
    {
        Light = 0,
        Dark = 1,
        Black = 2
    };

    virtual ~SkinHandler() = default;

    virtual void setSkin (Skin newSkin) { skin = newSkin; }

    Skin skin = Light;
};
