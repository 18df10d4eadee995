/*
 * Defines the reader interface's virtual destructor outside its class.
 */
#include "standins/formats/format.h"

namespace standin::formats {

Reader::~Reader() = default;

}  // namespace standin::formats
