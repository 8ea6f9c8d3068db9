#pragma once
// Marks the exported interface of a shared library. Everything else is hidden
// (the build compiles with -fvisibility=hidden).
#define JOV_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
#define JOV_EXTERN_C extern "C"
#define JOV_API extern "C" JOV_EXPORT
#else
#define JOV_EXTERN_C
#define JOV_API JOV_EXPORT
#endif
