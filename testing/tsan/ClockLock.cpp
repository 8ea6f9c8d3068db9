// ThreadSanitizer builds only (tools/test --tsan): the lock that clang 14's
// runtime does not see. libstdc++ (GCC 12) takes std::timed_mutex's timed
// locks on the steady clock through pthread_mutex_clocklock, for which that
// runtime has no interceptor (it has one for pthread_mutex_timedlock): the
// lock went unrecorded and the following pthread_mutex_unlock was reported
// as the unlock of a mutex not held. This stands in for the interceptor, as
// the runtime's own for pthread_mutex_timedlock does: Glibc's call, then the
// lock recorded as a successful try-lock.
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include <sanitizer/tsan_interface.h>

extern "C" int pthread_mutex_clocklock(pthread_mutex_t* mutex, clockid_t clock,
                                       const struct timespec* deadline) {
    using Lock = int (*)(pthread_mutex_t*, clockid_t, const struct timespec*);
    static const Lock real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_clocklock"));
    __tsan_mutex_pre_lock(mutex, __tsan_mutex_try_lock);
    const int result = real(mutex, clock, deadline);
    __tsan_mutex_post_lock(mutex,
                           result == 0 ? __tsan_mutex_try_lock : __tsan_mutex_try_lock_failed, 0);
    return result;
}
