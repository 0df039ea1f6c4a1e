// Results to the last bit. The other tests check the astronomy to six
// decimals, which a reordered sum, a folded constant, a fused multiply-add or
// a slightly wrong small series term would all pass. Here every value at a
// handful of instants (one in each Delta T range) is compared bit for bit
// with the hex floats that bit_exact_values.py beside this file prints: a
// second, plain evaluation of the same formulas and tables in Python. Both
// use the host's C library; another implementation of sin, cos, atan2, asin,
// acos or pow may differ in the last bit.
#include <gtest/gtest.h>

#include "astro.h"

namespace {

constexpr double kTokyoLatitude = 35.658099;
constexpr double kTokyoLongitude = 139.741354;

TEST(BitExact, TimeScalesAndPositions) {
  struct Case {
    double mjd;
    double deltaT, t, mjdFromT;
    double obliquity, sunLongitude, sunDistance, moonLongitude, moonLatitude, moonParallax;
    double sunRA, sunDec, moonRA, moonDec;
    double lst, sunAltitude, moonAltitude, newMoonT;
  } cases[] = {
      {15020, -0x1.98p+5, -0x1.8ffe99916d12cp+6, 0x1.d56p+13, 0x1.773c99b4875b5p+4,
       0x1.1826ff36a32p+8, 0x1.f76de43c75131p-1, 0x1.106856f866cp+8, 0x1.1b693b04e1792p+0,
       0x1.fc250dc84d22ap-1, 0x1.190b80affa3b6p+8, -0x1.7104d5615d26ep+4, 0x1.109a2ec9f0fd8p+8,
       -0x1.652ce846d1a84p+4, 0x1.dfd95c049d2p+7, 0x1.39a3e5a241dc3p+4, 0x1.8482c15338175p+4,
       -0x1.904fcf11ac5b5p+6},
      {37370, 0x1.0d9999999999ap+5, -0x1.36761905c8e4p+5, 0x1.23f4p+15, 0x1.771c01c559a13p+4,
       0x1.5f2e47078a4p+8, 0x1.fccd4f8e33742p-1, 0x1.1dd45698564p+8, 0x1.049234431e367p+2,
       0x1.fda7ed085fc26p-1, 0x1.5fe613834f8cbp+8, -0x1.bfa2076e84d87p+1, 0x1.1eab5b7f8adfcp+8,
       -0x1.2761e3569d64bp+4, 0x1.3524d04d7472p+8, 0x1.10958455c91c9p+5, 0x1.fd7459bea3494p+4,
       -0x1.37005df63bc62p+5},
      {44239.25, 0x1.94p+5, -0x1.4002cc087e221p+4, 0x1.599e8p+15, 0x1.7711fd45690d8p+4,
       0x1.17f8611f1c4ap+8, 0x1.f76f17b9fa7cap-1, 0x1.59cc1c5668cp+6, -0x1.261219d5ce6d2p+2,
       0x1.e4e2e37802c94p-1, 0x1.18d8c39ceaa8ep+8, -0x1.71135a1b09578p+4, 0x1.590b41aada622p+6,
       0x1.2cd0baf06ab1bp+4, 0x1.49cd57efca3fp+8, 0x1.e8b967efcb2c2p+3, -0x1.1d05363d58778p+3,
       -0x1.409376f12edccp+4},
      {51544.5, 0x1.ff33333333334p+5, 0x1.0fc5f66c0f384p-19, 0x1.92b1p+15, 0x1.770755ffd4bd4p+4,
       0x1.185e6c1c32abap+8, 0x1.f774ecea5097p-1, 0x1.bea5548a582fbp+7, 0x1.4af43bfd2988bp+2,
       0x1.d103f650f07acp-1, 0x1.1947488b6d512p+8, -0x1.708c46148864ep+4, 0x1.bce70a177084dp+7,
       -0x1.5cd5ad06f958dp+3, 0x1.e19f183f84a9p+5, -0x1.9e3b77524d6bbp+5, -0x1.e3c44243dab52p+5,
       -0x1.136dfd94b3eecp-4},
      {55197.125, 0x1.0accccccccccdp+6, 0x1.4002d224c8b74p+3, 0x1.af3a4p+15, 0x1.7702025d0bafdp+4,
       0x1.18944a9a56abp+8, 0x1.f771e86256002p-1, 0x1.a47cc976824p+6, 0x1.1a4684f59352p-1,
       0x1.047570fa665d3p+0, 0x1.19819b5454b5fp+8, -0x1.7043551d0bb4fp+4, 0x1.a9ea39e843e77p+6,
       0x1.720e202ccea24p+4, 0x1.1d67266cd434p+8, 0x1.f3bf3e1058394p+4, -0x1.f346290db0f3bp+4,
       0x1.3ea46a69e5cfbp+3},
      {69807.75, 0x1.74p+6, 0x1.9004361c9f6eap+5, 0x1.10afcp+16, 0x1.76ecb3c5f0e1p+4,
       0x1.19838af47c9cp+8, 0x1.f77a2d3611c63p-1, 0x1.cb4012e1eep+4, 0x1.54219e74e9ca9p+1,
       0x1.e9bcf50be18c8p-1, 0x1.1a8476b22aaa6p+8, -0x1.6ef1a610a3a26p+4, 0x1.9b43cc5c5d5b9p+4,
       0x1.afc5484e1f513p+3, 0x1.2ea79d98edbp+7, -0x1.6bd3f8d7595a1p+5, -0x1.2ea59657f3026p+4,
       0x1.8fd752dcd2b29p+5},
      {88069, 0x1.9566666666667p+7, 0x1.8ffe9ad40621p+6, 0x1.5805p+16, 0x1.76d2124b1b5a8p+4,
       0x1.189b4bf08f98p+8, 0x1.f77929c9cc1dcp-1, 0x1.3adea23f93p+7, 0x1.1682ce46737f4p+0,
       0x1.f77ee58d0684fp-1, 0x1.1988f0783f75ap+8, -0x1.700b756ca3b6ap+4, 0x1.3f13baae423b1p+7,
       0x1.392066c82bc1ep+3, 0x1.e0f6b986956p+7, 0x1.3b0069b38d8ap+4, 0x1.a04d93f53d9a7p+3,
       0x1.8fc66efa2e63dp+6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mjd);
    EXPECT_EQ(DeltaT(c.mjd), c.deltaT);
    const double t = JulianYears(c.mjd);
    EXPECT_EQ(t, c.t);
    EXPECT_EQ(MjdFromJulianYears(t), c.mjdFromT);
    EXPECT_EQ(Obliquity(t), c.obliquity);
    EXPECT_EQ(SunLongitude(t), c.sunLongitude);
    EXPECT_EQ(SunDistance(t), c.sunDistance);
    EXPECT_EQ(MoonLongitude(t), c.moonLongitude);
    EXPECT_EQ(MoonLatitude(t), c.moonLatitude);
    EXPECT_EQ(MoonParallax(t), c.moonParallax);
    double ra, dec;
    SunEquatorial(SunLongitude(t), Obliquity(t), &ra, &dec);
    EXPECT_EQ(ra, c.sunRA);
    EXPECT_EQ(dec, c.sunDec);
    MoonEquatorial(MoonLongitude(t), MoonLatitude(t), Obliquity(t), &ra, &dec);
    EXPECT_EQ(ra, c.moonRA);
    EXPECT_EQ(dec, c.moonDec);
    EXPECT_EQ(LocalSiderealTime(t, kTokyoLongitude), c.lst);
    AstroState state(kTokyoLatitude, kTokyoLongitude);
    state.SetTime(c.mjd);
    EXPECT_EQ(state.SunAltitude(), c.sunAltitude);
    EXPECT_EQ(state.MoonAltitude(), c.moonAltitude);
    EXPECT_EQ(PreviousNewMoon(t), c.newMoonT);
  }
}

// The four searches of Tokyo days starting at local midnight (UT + 9 h):
// 2010-01-01, 2010-01-07 (no moonrise) and 2010-01-21.
TEST(BitExact, RiseAndSetInstants) {
  constexpr double kNone = -1;
  struct Case {
    double dayStart;
    double sunRise, sunSet, moonRise, moonSet;
  } cases[] = {
      {55196.625, 0x1.af39d1fb0532cp+15, 0x1.af3aa2f9139e2p+15, 0x1.af3aae810ba91p+15,
       0x1.af39d65b42e7cp+15},
      {55202.625, 0x1.af45d2319948bp+15, 0x1.af46a4b78942ap+15, kNone, 0x1.af4623e5aa4c6p+15},
      {55216.625, 0x1.af61d117d8d2p+15, 0x1.af62a97f324bfp+15, 0x1.af6209de35d62p+15,
       0x1.af631f43f7aa2p+15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dayStart);
    const struct {
      Body body;
      EventKind kind;
      double instant;
    } events[] = {{Body::Sun, EventKind::Rise, c.sunRise},
                  {Body::Sun, EventKind::Set, c.sunSet},
                  {Body::Moon, EventKind::Rise, c.moonRise},
                  {Body::Moon, EventKind::Set, c.moonSet}};
    for (const auto& e : events) {
      const SkyEvent found = FindEvent(e.body, e.kind, c.dayStart, kTokyoLatitude, kTokyoLongitude);
      EXPECT_EQ(bool(found.found), e.instant != kNone);
      if (found.found) {
        EXPECT_EQ(found.instant, e.instant);
      }
    }
  }
}

}  // namespace
