// Everything of the component object model in one include.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/comptr.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/errortext.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/interfaces.h"
#include "platform/com/runtime.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"
