/* EngineImage: the engine library's file image in read-only data, held as a
   TextBlock: a 32-bit 1, the 32-bit byte count, then the bytes. */
        .section .rdata,"dr"
        .balign 16
        .globl _EngineImage
_EngineImage:
        .long 1
        .long engine_image_end - engine_image_start
engine_image_start:
        .incbin ENGINE_IMAGE_PATH
engine_image_end:
