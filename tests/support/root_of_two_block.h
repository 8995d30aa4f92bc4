// The block that radicand 2, index 2 and bound 0.1 produce, line by line as
// the memo holds it (the second line keeps its line feed).
#pragma once

#include <string>
#include <vector>

namespace radexo::testing {

inline const std::vector<std::string> kRootOfTwoBlock = {
    "**************************************************",
    "x^2=2.\n",
    "如果x为正数：",
    "→因为1^2=1<2，2^2=4>2，所以1<x<2。",
    "→又因为1.4^2=1.96<2，1.5^2=2.25>2，所以1.4<x<1.5。",
    "→又因为1.41^2=1.9881<2，1.42^2=2.0164>2，所以1.41<x<1.42。",
    "→因此x大约是1.41或1.42。",
    "如果x为负数：",
    "→因为(-1)^2=1<2，(-2)^2=4>2，所以-1>x>-2。",
    "→又因为(-1.4)^2=1.96<2，(-1.5)^2=2.25>2，所以-1.4>x>-1.5。",
    "→又因为(-1.41)^2=1.9881<2，(-1.42)^2=2.0164>2，所以-1.41>x>-1.42。",
    "→因此x大约是-1.41或-1.42。",
};

}  // namespace radexo::testing
