// The schema layer of the database library: typed values, attributes, field, table and
// database descriptors.
#ifndef QUARNEL_SCHEMA_H
#define QUARNEL_SCHEMA_H

#include "quarnel/array.h"
#include "quarnel/descriptors.h"
#include "quarnel/items.h"
#include "quarnel/storage.h"
#include "quarnel/value.h"

#endif // QUARNEL_SCHEMA_H
