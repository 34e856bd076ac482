#pragma once
// A non-recursive mutex that knows its owner: a thread that already owns it gets false from Lock
// and does nothing, so nested guards release only at the outermost one.

#include <atomic>
#include <memory>
#include <pthread.h>
#include <thread>

class AAX_CMutex
{
public:
    AAX_CMutex();
    ~AAX_CMutex();

    AAX_CMutex (const AAX_CMutex&) = delete;
    AAX_CMutex& operator= (const AAX_CMutex&) = delete;

    bool Lock();
    void Unlock();

private:
    struct Record
    {
        std::atomic<std::thread::id> owner {}; // read and written atomically: checked without holding the mutex
        pthread_mutex_t mutex;
    };
    std::unique_ptr<Record> mMutexData;
};

class AAX_StLock_Guard
{
public:
    explicit AAX_StLock_Guard (AAX_CMutex& mutex) : mMutex (mutex), mNeedsUnlock (mutex.Lock()) {}
    ~AAX_StLock_Guard()
    {
        if (mNeedsUnlock)
            mMutex.Unlock();
    }

    AAX_StLock_Guard (const AAX_StLock_Guard&) = delete;
    AAX_StLock_Guard& operator= (const AAX_StLock_Guard&) = delete;

private:
    AAX_CMutex& mMutex;
    bool mNeedsUnlock;
};
