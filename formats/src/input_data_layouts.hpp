#pragma once
// The data file's record layouts as its writer gives them, parsed once: the writer of the data file
// and the copy a run reads and rewrites share them, so the two can never drift apart.

#include "sysio/format.hpp"

namespace formats::detail {

struct InputDataLayouts {
  using Format = sysio::Format;
  Format revision{"(1X,F5.2)"};
  Format i3{"(1X,I3)"};
  Format text{"(1X,A256)"};
  Format r4{"(1X,I1,1X,I5,1X,I1,1X,I1,1X,I1)"};
  Format r5{"(1X,I1,1X,I5,1X,I1)"};
  Format nine_i4{"(9(1X,I4))"};
  Format r8{"(2(1X,I4),1X,E16.9)"};
  Format e16_4{"(4(1X,E16.9))"};
  Format r10{"(1X,I1,1X,I5,1X,I1,1X,I1,1X,I1,1X,I5,1X,I5)"};
  Format six_i5{"(6(1X,I5))"};
  Format r12{"(I3,5(1X,D18.7))"};
  Format pair{"(1X,E16.9,1X,E16.9)"};
  Format r14{"(1X,I5,1X,F4.0,2(1X,E16.9))"};
  Format r15{"(2(1X,I4),3(1X,E16.9),3(1X,I4),1X,E16.9,1X,I5)"};
  Format r16{"(9(1X,I1),3(1X,E16.9))"};
  Format e16_9{"(9(1X,E16.9))"};
  Format r19{"(I5,3(1X,D18.7))"};
  Format two_i5{"(2(1X,I5))"};
  Format i5{"(1X,I5)"};
  Format e16_12{"(12(1X,E16.9))"};
  Format three_i5{"(3(1X,I5))"};
  Format d18_4{"(4(1X,D18.7))"};
  Format profile_head{"(1X,I1,1X,I5,1X,E16.9)"};
  Format profile_point{"(1X,I5,3(1X,E16.9))"};
  Format electrical{"(1X,I1,3(1X,E16.9))"};
  Format pulse{"(1X,I5,4(1X,E16.9))"};
  Format point{"(1X,I5,2(1X,E16.9))"};
  Format e16_5{"(5(1X,E16.9))"};
  Format row_six{"(1X,I5,6(1X,E16.9))"};
  Format e16_3{"(3(1X,E16.9))"};
  Format e16_7{"(7(1X,E16.9))"};
  Format limits{"(1X,I5,4(1X,E16.9))"};
  Format r29{"(2(1X,I3),2(1X,E16.9),2(1X,I3))"};
  Format e16_10{"(10(1X,E16.9))"};
  Format r32{"(3(1X,I3),1X,I5)"};
  Format moved_last{"(1X,I2)"};
  Format e16_1{"(1X,E16.9)"};
};

inline const InputDataLayouts& input_data_layouts() {
  static const InputDataLayouts l;
  return l;
}

}  // namespace formats::detail
