// One-dimensional byte SAFEARRAYs: header, element type and data in one calloc block.
#include "platform/com/safearray.h"

#include "platform/com/variant.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// The block: the element type sits in front of the descriptor, as FADF_HAVEVARTYPE promises.
struct ArrayBlock {
    VARTYPE vt;
    SAFEARRAY array;
};

ArrayBlock* blockOf(SAFEARRAY* array)
{
    return reinterpret_cast<ArrayBlock*>(reinterpret_cast<unsigned char*>(array) - offsetof(ArrayBlock, array));
}

bool isByteType(VARTYPE vt) { return vt == VT_UI1 || vt == VT_I1; }

}  // namespace

extern "C" SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements)
{
    if (!isByteType(vt))
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::calloc(1, sizeof(ArrayBlock) + elements));
    if (!block)
        return nullptr;
    auto* header = reinterpret_cast<ArrayBlock*>(block);
    header->vt = vt;
    SAFEARRAY& a = header->array;
    a.cDims = 1;
    a.fFeatures = FADF_HAVEVARTYPE;
    a.cbElements = 1;
    a.cLocks = 0;
    a.pvData = block + sizeof(ArrayBlock);
    a.rgsabound[0] = {elements, lowerBound};
    return &a;
}

extern "C" SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds)
{
    if (dims != 1 || !bounds)
        return nullptr;
    return SafeArrayCreateVector(vt, bounds[0].lLbound, bounds[0].cElements);
}

extern "C" HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (!array)
        return S_OK;
    if (array->cLocks > 0)
        return DISP_E_ARRAYISLOCKED;
    std::free(blockOf(array));
    return S_OK;
}

extern "C" HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy)
{
    if (!copy)
        return E_INVALIDARG;
    *copy = nullptr;
    if (!source)
        return S_OK;
    SAFEARRAY* made = SafeArrayCreateVector(blockOf(source)->vt, source->rgsabound[0].lLbound,
                                            source->rgsabound[0].cElements);
    if (!made)
        return E_OUTOFMEMORY;
    std::memcpy(made->pvData, source->pvData, source->rgsabound[0].cElements);
    *copy = made;
    return S_OK;
}

extern "C" HRESULT SafeArrayLock(SAFEARRAY* array)
{
    if (!array)
        return E_INVALIDARG;
    ++array->cLocks;
    return S_OK;
}

extern "C" HRESULT SafeArrayUnlock(SAFEARRAY* array)
{
    if (!array)
        return E_INVALIDARG;
    if (array->cLocks == 0)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

extern "C" HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    if (!array || !data)
        return E_INVALIDARG;
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

extern "C" HRESULT SafeArrayUnaccessData(SAFEARRAY* array)
{
    return SafeArrayUnlock(array);
}

extern "C" UINT SafeArrayGetDim(SAFEARRAY* array)
{
    return array ? array->cDims : 0;
}

extern "C" UINT SafeArrayGetElemsize(SAFEARRAY* array)
{
    return array ? array->cbElements : 0;
}

extern "C" HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt)
{
    if (!array || !vt)
        return E_INVALIDARG;
    *vt = blockOf(array)->vt;
    return S_OK;
}

extern "C" HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound)
{
    if (!array || !bound)
        return E_INVALIDARG;
    if (dim != 1)
        return DISP_E_BADINDEX;
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

extern "C" HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound)
{
    if (!array || !bound)
        return E_INVALIDARG;
    if (dim != 1)
        return DISP_E_BADINDEX;
    *bound = static_cast<LONG>(array->rgsabound[0].lLbound + static_cast<LONGLONG>(array->rgsabound[0].cElements) - 1);
    return S_OK;
}
