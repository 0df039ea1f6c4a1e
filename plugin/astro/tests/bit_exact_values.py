#!/usr/bin/env python3
"""Prints the expected values of bit_exact_test.cpp.

A second, plain evaluation of the astronomy formulas in Python (whose floats
are IEEE doubles and whose math functions are the C library's), written from
the formulas and tables independently of the C++ sources. Every operation is
done in the same order as there; integer truncation is int(), which truncates
toward zero. Its output is the two case tables of that test, one row a line.
"""
import math

SUN_LONGITUDE_TERMS = [
    (0.02, 355.05, 719.981),
    (0.0048, 234.95, 19.341),
    (0.002, 247.1, 329.64),
    (0.0018, 297.8, 4452.67),
    (0.0018, 251.3, 0.2),
    (0.0015, 343.2, 450.37),
    (0.0013, 81.4, 225.18),
    (0.0008, 132.5, 659.29),
    (0.0007, 153.3, 90.38),
    (0.0007, 206.8, 30.35),
    (0.0006, 29.8, 337.18),
    (0.0005, 207.4, 1.5),
    (0.0005, 291.2, 22.81),
    (0.0004, 234.9, 315.56),
    (0.0004, 157.3, 299.3),
    (0.0004, 21.1, 720.02),
    (0.0003, 352.5, 1079.97),
    (0.0003, 329.7, 44.43),
]

SUN_DISTANCE_TERMS = [
    (0.000091, 265.1, 719.98),
    (0.00003, 90.0, 0.0),
    (0.000013, 27.8, 4452.67),
    (0.000007, 254.0, 450.4),
    (0.000007, 156.0, 329.6),
]

MOON_LONGITUDE_TERMS = [
    (1.274, 100.738, 4133.3536),
    (0.6583, 235.7, 8905.3422),
    (0.2136, 269.926, 9543.9773),
    (0.1856, 177.525, 359.9905),
    (0.1143, 6.546, 9664.0404),
    (0.0588, 214.22, 638.635),
    (0.0572, 103.21, 3773.363),
    (0.0533, 10.66, 13677.331),
    (0.0459, 238.18, 8545.352),
    (0.041, 137.43, 4411.998),
    (0.0348, 117.84, 4452.671),
    (0.0305, 312.49, 5131.979),
    (0.0153, 130.84, 758.698),
    (0.0125, 141.51, 14436.029),
    (0.011, 231.59, 4892.052),
    (0.0107, 336.44, 13038.696),
    (0.01, 44.89, 14315.966),
    (0.0085, 201.5, 8266.71),
    (0.0079, 278.2, 4493.34),
    (0.0068, 53.2, 9265.33),
    (0.0052, 197.2, 319.32),
    (0.005, 295.4, 4812.66),
    (0.0048, 235.0, 19.34),
    (0.004, 13.2, 13317.34),
    (0.004, 145.6, 18449.32),
    (0.004, 119.5, 1.33),
    (0.0039, 111.3, 17810.68),
    (0.0037, 349.1, 5410.62),
    (0.0027, 272.5, 9183.99),
    (0.0026, 107.2, 13797.39),
    (0.0024, 211.9, 988.63),
    (0.0024, 252.8, 9224.66),
    (0.0022, 240.6, 8185.36),
    (0.0021, 87.5, 9903.97),
    (0.0021, 175.1, 719.98),
    (0.0021, 105.6, 3413.37),
    (0.002, 55.0, 19.34),
    (0.0018, 4.1, 4013.29),
    (0.0016, 242.2, 18569.38),
    (0.0012, 339.0, 12678.71),
    (0.0011, 276.5, 19208.02),
    (0.0009, 218.0, 8586.0),
    (0.0008, 188.0, 14037.3),
    (0.0008, 204.0, 7906.7),
    (0.0007, 140.0, 4052.0),
    (0.0007, 275.0, 4853.3),
    (0.0007, 216.0, 278.6),
    (0.0006, 128.0, 1118.7),
    (0.0005, 247.0, 22582.7),
    (0.0005, 181.0, 19088.0),
    (0.0005, 114.0, 17450.7),
    (0.0005, 332.0, 5091.3),
    (0.0004, 313.0, 398.7),
    (0.0004, 278.0, 120.1),
    (0.0004, 71.0, 9584.7),
    (0.0004, 20.0, 720.0),
    (0.0003, 83.0, 3814.0),
    (0.0003, 66.0, 3494.7),
    (0.0003, 147.0, 18089.3),
    (0.0003, 311.0, 5492.0),
    (0.0003, 161.0, 40.7),
    (0.0003, 280.0, 23221.3),
]

MOON_ARGUMENT_TERMS = [
    (0.004, 119.5, 1.33),
    (0.002, 55.0, 19.34),
    (0.0006, 71.0, 0.2),
    (0.0006, 54.0, 19.3),
]

MOON_LATITUDE_TERMS = [
    (0.2806, 228.235, 9604.0088),
    (0.2777, 138.311, 60.0316),
    (0.1732, 142.427, 4073.322),
    (0.0554, 194.01, 8965.374),
    (0.0463, 172.55, 698.667),
    (0.0326, 328.96, 13737.362),
    (0.0172, 3.18, 14375.997),
    (0.0093, 277.4, 8845.31),
    (0.0088, 176.7, 4711.96),
    (0.0082, 144.9, 3713.33),
    (0.0043, 307.6, 5470.66),
    (0.0042, 103.9, 18509.35),
    (0.0034, 319.9, 4433.31),
    (0.0025, 196.5, 8605.38),
    (0.0022, 331.4, 13377.37),
    (0.0021, 170.1, 1058.66),
    (0.0019, 230.7, 9244.02),
    (0.0018, 243.3, 8206.68),
    (0.0018, 270.8, 5192.01),
    (0.0017, 99.8, 14496.06),
    (0.0016, 135.7, 420.02),
    (0.0015, 211.1, 9284.69),
    (0.0015, 45.8, 9964.0),
    (0.0014, 219.2, 299.96),
    (0.0013, 95.8, 4472.03),
    (0.0013, 155.4, 379.35),
    (0.0012, 38.4, 4812.68),
    (0.0012, 148.2, 4851.36),
    (0.0011, 138.3, 19147.99),
    (0.001, 18.0, 12978.66),
    (0.0008, 70.0, 17870.7),
    (0.0008, 326.0, 9724.1),
    (0.0007, 294.0, 13098.7),
    (0.0006, 224.0, 5590.7),
    (0.0006, 52.0, 13617.3),
    (0.0005, 280.0, 8485.3),
    (0.0005, 239.0, 4193.4),
    (0.0004, 311.0, 9483.9),
    (0.0004, 238.0, 23281.3),
    (0.0004, 81.0, 10242.6),
    (0.0004, 13.0, 9325.4),
    (0.0004, 147.0, 14097.4),
    (0.0003, 205.0, 22642.7),
    (0.0003, 107.0, 18149.4),
    (0.0003, 146.0, 3353.3),
    (0.0003, 234.0, 19268.0),
]

MOON_NODE_TERMS = [
    (0.0267, 234.95, 19.341),
    (0.0043, 322.1, 19.36),
    (0.004, 119.5, 1.33),
    (0.0026, 55.0, 19.34),
    (0.0005, 307.0, 19.4),
]

MOON_PARALLAX_TERMS = [
    (0.0518, 224.98, 4771.989),
    (0.0095, 190.7, 4133.35),
    (0.0078, 325.7, 8905.34),
    (0.0028, 0.0, 9543.98),
    (0.0009, 100.0, 13677.3),
    (0.0005, 329.0, 8545.4),
    (0.0004, 194.0, 3773.4),
    (0.0003, 227.0, 4412.0),
]

REFRACTION_TABLE = [
    (0, 2064), (0.2, 1914), (0.4, 1781), (0.6, 1661), (0.8, 1554), (1, 1457), (1.5, 1253),
    (2, 1093), (2.5, 964), (3, 860), (3.5, 774), (4, 701), (5, 589), (6, 505), (7, 442),
    (8, 391), (9, 351), (10, 317), (12, 266), (14, 228), (16, 199), (18, 176), (20, 158),
    (25, 124), (30, 100), (40, 69), (50, 49), (60, 33), (70, 21), (80, 10), (90, 0),
]

DAYS_PER_SECOND = 1.0 / 86400


def delta_t(mjd):
    y = (int(mjd) + 678941) * 0.002737907006988508
    year = int(y)
    if year < 1961:
        t = y - 1950
        dt = 29.07 + 0.407 * t - t * t * 0.004291845493562232 + t * t * t * 0.00039261876717707107
    elif year < 1986:
        t = y - 1975
        dt = 45.45 + 1.067 * t - t * t * 0.0038461538461538464 - t * t * t * 0.001392757660167131
    elif year < 2005:
        t = y - 2000
        t2 = t * t
        dt = (63.86 + 0.3345 * t - 0.060374 * t2 + 0.0017275 * (t2 * t)
              + 0.000651814 * (t2 * t * t) + 0.00002373599 * (t2 * t * t * t))
    elif year < 2050:
        t = y - 2000
        dt = 62.92 + 0.32217 * t + 0.005589 * (t * t)
    else:
        u = (y - 1820) * 0.01
        dt = -20 + 32 * (u * u) - 0.5628 * (2150 - y)
    return int(dt * 10 + 0.5) * 0.1


def julian_years(mjd):
    return ((mjd - 51544.5) + delta_t(mjd) * DAYS_PER_SECOND) * 0.0027378507871321013


def mjd_from_julian_years(t):
    x = t * 365.25
    u = x - delta_t(x + 51544.5) * DAYS_PER_SECOND
    v = delta_t(u + 51544.5) * DAYS_PER_SECOND + u
    return ((x - v) + u) + 51544.5


def rad(x):
    return x * 0.017453292519943295


def deg(x):
    return x * 57.29577951308232


def normalize(x):
    return x - float(math.floor(x * 0.002777777777777778)) * 360


def term(a, b, c, t):
    return a * math.sin(rad(normalize(c * t + b)))


def series(table, t):
    s = 0.0
    for a, b, c in table:
        s = s + term(a, b, c, t)
    return s


def obliquity(t):
    return 23.439291 - 0.000130042 * t


def sun_longitude(t):
    e = term(1.9146 - 0.00005 * t, 357.538, 359.991, t)
    return normalize(((360.00769 * t + 280.4603) + e) + series(SUN_LONGITUDE_TERMS, t))


def sun_distance(t):
    e = term(0.007256 - 0.0000002 * t, 267.54, 359.991, t)
    return math.pow(10.0, series(SUN_DISTANCE_TERMS, t) + e)


def moon_longitude(t):
    a = series(MOON_ARGUMENT_TERMS, t)
    main = term(6.2887, a + 134.961, 4771.9886, t)
    return normalize(((4812.67881 * t + 218.3161) + main) + series(MOON_LONGITUDE_TERMS, t))


def moon_latitude(t):
    b = series(MOON_NODE_TERMS, t)
    main = term(5.1282, b + 93.273, 4832.0202, t)
    return series(MOON_LATITUDE_TERMS, t) + main


def moon_parallax(t):
    return series(MOON_PARALLAX_TERMS, t) + 0.9507


def sun_equatorial(lon, obl):
    l, e = rad(lon), rad(obl)
    ra = deg(math.atan2(math.cos(e) * math.sin(l), math.cos(l)))
    if ra < 0:
        ra += 360
    return ra, deg(math.asin(math.sin(e) * math.sin(l)))


def moon_equatorial(lon, lat, obl):
    l, b, e = rad(lon), rad(lat), rad(obl)
    dec = deg(math.asin(math.sin(e) * math.cos(b) * math.sin(l) + math.cos(e) * math.sin(b)))
    ra = deg(math.atan2(math.cos(e) * math.cos(b) * math.sin(l) - math.sin(e) * math.sin(b),
                        math.cos(b) * math.cos(l)))
    if ra < 0:
        ra += 360
    return ra, dec


def sidereal_time(t, lon):
    f = abs(math.modf(mjd_from_julian_years(t))[0])
    return normalize((((3.879e-08 * t + 360.007700536) * t + f * 360) + 100.4606) + lon)


def altitude(ra, dec, lat, lst):
    h = lst - ra
    return deg(math.asin(math.cos(rad(lat)) * math.cos(rad(dec)) * math.cos(rad(h))
                         + math.sin(rad(lat)) * math.sin(rad(dec))))


def refraction(h):
    if h <= 0:
        return 0.5733333333333334
    for i in range(1, 31):
        a1, s1 = REFRACTION_TABLE[i]
        if h < a1:
            a0, s0 = REFRACTION_TABLE[i - 1]
            return ((h - a0) / (a1 - a0) * (s1 - s0) + s0) * 0.0002777777777777778
    return 0.0


def apparent(h, p):
    h2 = refraction(h) + h
    return h2 - deg(math.asin(math.sin(rad(p)) * math.sin(rad(90 - h2))))


def sun_altitude(lat, lon, t):
    ra, dec = sun_equatorial(sun_longitude(t), obliquity(t))
    h = altitude(ra, dec, lat, sidereal_time(t, lon))
    return apparent(h, 0.002442818888888889 / sun_distance(t))


def moon_altitude(lat, lon, t):
    ra, dec = moon_equatorial(moon_longitude(t), moon_latitude(t), obliquity(t))
    return altitude(ra, dec, lat, sidereal_time(t, lon))


K = 0.00022458429643101513


def elongation(t):
    return normalize(moon_longitude(t) - sun_longitude(t))


def previous_new_moon(t):
    v = t - elongation(t) * K
    u = 1.0
    while u >= 0.0005:
        u = elongation(v)
        if u >= 180:
            u = u - 360
        v = v - u * K
        u = abs(u)
    return v


def find_event(moon, rise, day_start, lat, lon):
    sin_lat, cos_lat = math.sin(rad(lat)), math.cos(rad(lat))
    t0 = julian_years(day_start)
    d = 0.5
    while True:
        t = d * 0.0027378507871321013 + t0
        if moon:
            ra, dec = moon_equatorial(moon_longitude(t), moon_latitude(t), obliquity(t))
            h0 = moon_parallax(t) - 0.5855555555555556
        else:
            ra, dec = sun_equatorial(sun_longitude(t), obliquity(t))
            h0 = -0.26455162555555556 / sun_distance(t) - 0.5855555555555556
        c = (math.sin(rad(h0)) - math.sin(rad(dec)) * sin_lat) / (math.cos(rad(dec)) * cos_lat)
        if c < -1 or c > 1:
            return None
        event_angle = deg(math.acos(c))
        if rise:
            event_angle = -event_angle
        delta = event_angle - (sidereal_time(t, lon) - ra)
        if delta > 180:
            delta -= 360
        elif delta < -180:
            delta += 360
        step = delta / 347.8 if moon else delta / 360
        d = d + step
        if abs(step) < 0.000002:
            break
    if d < 0 or d > 1:
        return None
    return day_start + d


TOKYO = (35.658099, 139.741354)
INSTANTS = [15020.0, 37370.0, 44239.25, 51544.5, 55197.125, 69807.75, 88069.0]
TOKYO_DAY_STARTS = [55196.625, 55202.625, 55216.625]  # 2010-01-01, -07, -21 local


def hex_double(v):
    """A double as C prints it with %a."""
    text = float.hex(v)
    mantissa, exponent = text.split("p")
    if "." in mantissa:
        mantissa = mantissa.rstrip("0").rstrip(".")
    return mantissa + "p" + exponent


def main():
    lat, lon = TOKYO
    print("positions:")
    for m in INSTANTS:
        t = julian_years(m)
        sun = sun_equatorial(sun_longitude(t), obliquity(t))
        moon = moon_equatorial(moon_longitude(t), moon_latitude(t), obliquity(t))
        values = [delta_t(m), t, mjd_from_julian_years(t), obliquity(t), sun_longitude(t),
                  sun_distance(t), moon_longitude(t), moon_latitude(t), moon_parallax(t),
                  sun[0], sun[1], moon[0], moon[1], sidereal_time(t, lon),
                  sun_altitude(lat, lon, t), moon_altitude(lat, lon, t), previous_new_moon(t)]
        print("{%.17g, %s}," % (m, ", ".join(hex_double(v) for v in values)))
    print("events:")
    for start in TOKYO_DAY_STARTS:
        found = [find_event(moon, rise, start, lat, lon)
                 for moon, rise in ((False, True), (False, False), (True, True), (True, False))]
        print("{%.17g, %s}," % (start, ", ".join("kNone" if v is None else hex_double(v) for v in found)))


if __name__ == "__main__":
    main()
