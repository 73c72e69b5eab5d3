// The decimal separator of every number text and number box: the one of the
// user's locale.
#pragma once

char DecimalSeparator();
