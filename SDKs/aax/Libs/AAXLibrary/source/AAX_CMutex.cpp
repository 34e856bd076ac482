/*
 * Wraps a pthread mutex together with the id of the thread holding it. A relock from the holder
 * returns false instead of blocking, and only the holder can unlock. If the mutex cannot be
 * initialised, Lock always returns false and Unlock does nothing.
 */
#include "AAX_CMutex.h"

AAX_CMutex::AAX_CMutex()
    : mMutexData (new Record())
{
    if (pthread_mutex_init (&mMutexData->mutex, nullptr) != 0)
        mMutexData.reset();
}

AAX_CMutex::~AAX_CMutex()
{
    if (mMutexData != nullptr)
        pthread_mutex_destroy (&mMutexData->mutex);
}

bool AAX_CMutex::Lock()
{
    if (mMutexData == nullptr)
        return false;
    const std::thread::id self = std::this_thread::get_id();
    if (mMutexData->owner.load() == self)
        return false;
    pthread_mutex_lock (&mMutexData->mutex);
    mMutexData->owner.store (self);
    return true;
}

void AAX_CMutex::Unlock()
{
    if (mMutexData == nullptr || mMutexData->owner.load() != std::this_thread::get_id())
        return;
    // The owner is cleared before the unlock, so it cannot overwrite the id stored by the next
    // thread that locks.
    mMutexData->owner.store (std::thread::id());
    pthread_mutex_unlock (&mMutexData->mutex);
}
