/*
 * ceconfig.h: the configuration of the device's operating system that
 * device projects include first: the Windows CE version the Windows
 * Mobile 6 devices run (5.2).
 */
#ifndef SELENODIA_CECONFIG_H
#define SELENODIA_CECONFIG_H

#define CE_MAJOR_VER 0x0005
#define CE_MINOR_VER 0x0002

#endif /* SELENODIA_CECONFIG_H */
