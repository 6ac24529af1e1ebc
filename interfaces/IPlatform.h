/*
 * Declares the platform service reached through GetIPlatform: logging, the server address,
 * settings read and written by group and key, and opening a target. Its protected destructor keeps
 * holders from deleting the object through this pointer.
 */
#pragma once
#include <cstddef>

class IFactory;
class QString;

// Log, settings and shell services of the program. Group and key are 8-bit ASCII.
class IPlatform {
public:
    virtual bool Init(IFactory* pFactory) = 0;
    virtual void DeInit() = 0;
    // The format attribute counts the implicit this as argument 1, so the format is argument 2 and
    // its values start at 3, letting the compiler check each call like printf.
    [[gnu::format(printf, 2, 3)]] virtual void Log(const char* pFormat, ...) = 0;
    virtual const char* GetServerAddress() = 0;
    virtual bool Contains(const char* pGroup, const char* pKey) = 0;
    virtual void GetString(const char* pGroup, const char* pKey, char* pDest, int nLength, const char* pDefault) = 0;
    virtual void GetString(const char* pGroup, const char* pKey, QString* pValue) = 0;
    virtual bool GetBool(const char* pGroup, const char* pKey, bool bDefault) = 0;
    virtual int GetInt(const char* pGroup, const char* pKey, int iDefault) = 0;
    virtual void SetString(const char* pGroup, const char* pKey, const char* pValue) = 0;
    virtual void SetBool(const char* pGroup, const char* pKey, bool bValue) = 0;
    virtual void SetInt(const char* pGroup, const char* pKey, int iValue) = 0;
    virtual void Open(const char* pTarget) = 0;
    virtual void SetString(const char* pGroup, const char* pKey, const QString& sValue) = 0;
    virtual bool IsTracing() = 0;
protected:
    ~IPlatform() = default;
};

extern "C" IPlatform* GetIPlatform();
