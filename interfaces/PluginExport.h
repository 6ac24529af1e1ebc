#pragma once

// Marks a plug-in's entry point: found by its plain name, and seen from outside the
// library even when the rest of it is built hidden.
#ifndef KAVORIA_PLUGIN_EXPORT
#if defined(__GNUC__)
#define KAVORIA_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define KAVORIA_PLUGIN_EXPORT extern "C"
#endif
#endif
