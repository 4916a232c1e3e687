// engine/audio: OpenAL is opened on its first call, when a window run opens its sound device; a headless run, which
// plays through the silent backend, never loads it.
#include <AL/al.h>
#include <AL/alc.h>

#include "engine/core/LazyLibrary.h"

namespace {

// The one library handle that the wrappers below share. As a function-local static it is built
// when a wrapper first asks for it, and C++ runs that construction once even if two threads arrive
// together. A global object would instead be built at program start, in no fixed order against the
// globals of other source files.
sk::LazyLibrary& openal() {
    // The 1 is the major version of the library's binary interface, so a build with an
    // incompatible interface would carry another number. The plain name without it usually comes
    // only with the development package.
    static sk::LazyLibrary lib("libopenal.so.1");
    return lib;
}

}  // namespace

// Without the library no device opens (alcOpenDevice gives null), so nothing else is called.
#define SK_AL(ret, call, name, params, args) SK_LAZY_FUNCTION(openal(), call, ret, name, params, args, sk::lazyMissing<ret>())

// Each line gives one OpenAL entry point the signature it has in the AL headers, so callers use
// the ordinary names. The second list must repeat the parameter names in the same order, since
// those are the values passed on: alSourcef takes and forwards source, param, value. The
// parentheses keep the commas of a list inside one macro argument, and alGetError, which takes
// nothing, pairs (void) with (). The al functions need AL_APIENTRY and the alc functions
// ALC_APIENTRY, to match their declarations.
SK_AL(void, AL_APIENTRY, alBufferData, (ALuint buffer, ALenum format, const ALvoid *data, ALsizei size, ALsizei freq), (buffer, format, data, size, freq))
SK_AL(void, AL_APIENTRY, alDeleteBuffers, (ALsizei n, const ALuint *buffers), (n, buffers))
SK_AL(void, AL_APIENTRY, alDeleteSources, (ALsizei n, const ALuint *sources), (n, sources))
SK_AL(void, AL_APIENTRY, alDistanceModel, (ALenum distanceModel), (distanceModel))
SK_AL(void, AL_APIENTRY, alDopplerFactor, (ALfloat value), (value))
SK_AL(void, AL_APIENTRY, alGenBuffers, (ALsizei n, ALuint *buffers), (n, buffers))
SK_AL(void, AL_APIENTRY, alGenSources, (ALsizei n, ALuint *sources), (n, sources))
SK_AL(ALenum, AL_APIENTRY, alGetError, (void), ())
SK_AL(void, AL_APIENTRY, alGetSourcef, (ALuint source, ALenum param, ALfloat *value), (source, param, value))
SK_AL(void, AL_APIENTRY, alGetSourcei, (ALuint source, ALenum param, ALint *value), (source, param, value))
SK_AL(void, AL_APIENTRY, alListener3f, (ALenum param, ALfloat value1, ALfloat value2, ALfloat value3), (param, value1, value2, value3))
SK_AL(void, AL_APIENTRY, alListenerf, (ALenum param, ALfloat value), (param, value))
SK_AL(void, AL_APIENTRY, alListenerfv, (ALenum param, const ALfloat *values), (param, values))
SK_AL(void, AL_APIENTRY, alSource3f, (ALuint source, ALenum param, ALfloat value1, ALfloat value2, ALfloat value3), (source, param, value1, value2, value3))
SK_AL(void, AL_APIENTRY, alSourcePause, (ALuint source), (source))
SK_AL(void, AL_APIENTRY, alSourcePlay, (ALuint source), (source))
SK_AL(void, AL_APIENTRY, alSourceRewind, (ALuint source), (source))
SK_AL(void, AL_APIENTRY, alSourceStop, (ALuint source), (source))
SK_AL(void, AL_APIENTRY, alSourcef, (ALuint source, ALenum param, ALfloat value), (source, param, value))
SK_AL(void, AL_APIENTRY, alSourcei, (ALuint source, ALenum param, ALint value), (source, param, value))
SK_AL(ALCboolean, ALC_APIENTRY, alcCloseDevice, (ALCdevice *device), (device))
SK_AL(ALCcontext*, ALC_APIENTRY, alcCreateContext, (ALCdevice *device, const ALCint* attrlist), (device, attrlist))
SK_AL(void, ALC_APIENTRY, alcDestroyContext, (ALCcontext *context), (context))
SK_AL(ALCenum, ALC_APIENTRY, alcGetError, (ALCdevice *device), (device))
SK_AL(void*, ALC_APIENTRY, alcGetProcAddress, (ALCdevice *device, const ALCchar *funcname), (device, funcname))
SK_AL(const ALCchar*, ALC_APIENTRY, alcGetString, (ALCdevice *device, ALCenum param), (device, param))
SK_AL(ALCboolean, ALC_APIENTRY, alcIsExtensionPresent, (ALCdevice *device, const ALCchar *extname), (device, extname))
SK_AL(ALCboolean, ALC_APIENTRY, alcMakeContextCurrent, (ALCcontext *context), (context))
SK_AL(ALCdevice*, ALC_APIENTRY, alcOpenDevice, (const ALCchar *devicename), (devicename))
