#include "platform/classes/exceptions.h"

void Abort() { throw EAbort("Operation aborted"); }
