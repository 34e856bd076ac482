#pragma once

// The patch browser's identifiers: the nodes and properties of patch files, the metadata library
// and the browser's state trees (the patch manager, the metadata library and the browser use them).
// Patch files and the library file on disk carry these names, so they never change.

#include <juce_core/juce_core.h>

inline const juce::Identifier noFilterID        { "ALL" };
inline const juce::Identifier pathID            { "path" };
inline const juce::Identifier nameID            { "name" };
inline const juce::Identifier authorID          { "author" };
inline const juce::Identifier collectionID      { "collection" };
inline const juce::Identifier notesID           { "notes" };
inline const juce::Identifier categoryID        { "category" };
inline const juce::Identifier typesID           { "types" };
inline const juce::Identifier timbresID         { "timbres" };
inline const juce::Identifier favID             { "favourite" };
inline const juce::Identifier instrumentID      { "instrument" };
inline const juce::Identifier selectedID        { "selected" };
inline const juce::Identifier multidragID       { "multidrag" };
inline const juce::Identifier InitID            { "Init" };
inline const juce::Identifier alphaID           { "alpha" };
inline const juce::Identifier colOrderID        { "colOrder" };
inline const juce::Identifier metaDataID        { "metadata" };
inline const juce::Identifier paramDataID       { "parameter_data" };
inline const juce::Identifier macroDataID       { "macro_data" };
inline const juce::Identifier assignedPatchID   { "assigned_patch" };
inline const juce::Identifier macroLabel1ID     { "macro_label1" };
inline const juce::Identifier macroLabel2ID     { "macro_label2" };
inline const juce::Identifier macroLabel3ID     { "macro_label3" };
inline const juce::Identifier macroLabel4ID     { "macro_label4" };
inline const juce::Identifier UPBPropsID        { "UPB_Props" };
inline const juce::Identifier MetadataLibraryID { "MD_LIB" };
inline const juce::Identifier MdlChildID        { "Patch" };
inline const juce::Identifier macroLabelID[4]   { macroLabel1ID, macroLabel2ID, macroLabel3ID, macroLabel4ID };
