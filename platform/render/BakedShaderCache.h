#pragma once

#include <QString>

// A disk cache of the shaders Qt Quick 3D bakes at run time. Qt Quick 3D writes each material's
// shaders as Vulkan-style GLSL and bakes them (GLSL to SPIR-V to the GLSL the OpenGL driver takes)
// as a window first draws the material; on a software renderer that baking is a large part of
// the time to the first frame. With the cache on, a bake whose inputs were baked before is
// served from `folder` instead.
//
// An entry is keyed by SHA-256 over everything the bake depends on: the Qt build (version and
// build description), the OpenGL driver current on the baking thread (vendor, renderer,
// version), the baker's targets, variants and options, the shader stage and its source text.
// A changed application, Qt or driver therefore never reads another's entry. Each entry carries
// the SHA-256 of its content; a missing, unreadable, damaged or foreign entry is a miss, baked
// anew and written over atomically. A folder that cannot be created or written costs the
// bakes, nothing else. Entries are not evicted: their number is that of the distinct material
// shaders the application has drawn.
//
// The cache stands in front of Qt's own baker: the executable defines the baker's entry points,
// so that the dynamic linker binds Qt Quick 3D's calls to them, and they hand on to Qt's. Bakes
// that do not come from a source string (a file or a device) are never cached.
namespace orvane::platform {

// Turns the cache on for the bakes that follow, kept in `folder` (created when missing); an
// empty `folder` turns it off. Thread-safe; bakes already under way finish uncached.
void enableBakedShaderCache(const QString& folder);

// The cache folder an application uses: "baked-shaders" in its cache location.
[[nodiscard]] QString defaultBakedShaderCacheFolder();

}  // namespace orvane::platform
