// Pixwork, the 2D graphics library: everything a caller may use.
#pragma once

#include "pixwork/types.h"
#include "pixwork/convert.h"
#include "pixwork/image.h"
#include "pixwork/brush.h"
