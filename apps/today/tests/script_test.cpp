// Device scripts.
#include "today_test_support.h"
