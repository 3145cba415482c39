// The JUCE module sources are compiled through the module targets linked into this library;
// this file gives the library a translation unit of its own.
namespace tw { int juceLibraryAnchor = 0; }
