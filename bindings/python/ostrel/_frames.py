"""Numpy frames as the library's image records, read in place."""

import numpy as np

from . import _c_types as c

_LARGEST_SIDE = 65535
_LARGEST_STRIDE = 2**31 - 1
_ALIASES = {"grey": "gray"}
_DEFAULT_FORMAT = {1: "gray", 3: "rgb", 4: "rgba"}  # by channel count


def _format_name(frame, format):
    channels = 1 if frame.ndim == 2 else frame.shape[2]
    if format is None:
        if channels not in _DEFAULT_FORMAT:
            raise ValueError(f"frame has {channels} channels; the library takes 1 (grey), 3 (RGB, BGR) or 4 (RGBA, BGRA)")
        return _DEFAULT_FORMAT[channels]
    if not isinstance(format, str):
        raise TypeError(f"format must be a string such as 'rgb' or 'bgr', not {type(format).__name__}")
    name = _ALIASES.get(format.lower(), format.lower())
    if name not in c.FORMATS:
        raise ValueError(f"unknown format {format!r}; choose one of {', '.join(map(repr, c.FORMATS))}")
    if c.BYTES_PER_PIXEL[name] != channels:
        raise ValueError(f"format {format!r} needs {c.BYTES_PER_PIXEL[name]} channels, but the frame has shape {frame.shape}")
    return name


def image_of(frame, format=None):
    """The ostrel_image record that describes `frame` where it lies.

    `frame` is a uint8 array of shape (height, width) for grey or
    (height, width, channels). Nothing is copied: the record points at the
    frame's first pixel and gives the distance between its rows, so slices
    and views into larger buffers are read in place. Each row's pixels must
    lie side by side (strides[1] equal to the bytes per pixel, strides[2]
    equal to 1), and rows must run top to bottom without overlapping; any
    other layout raises ValueError (pass np.ascontiguousarray(frame)).

    The caller keeps `frame` alive while the record is used.
    """
    if not isinstance(frame, np.ndarray):
        raise TypeError(f"frame must be a numpy array, not {type(frame).__name__}")
    if frame.dtype != np.uint8:
        raise TypeError(f"frame must have dtype uint8, not {frame.dtype}")
    if frame.ndim not in (2, 3):
        raise ValueError(f"frame must have shape (height, width) or (height, width, channels), not {frame.shape}")
    name = _format_name(frame, format)
    height, width = int(frame.shape[0]), int(frame.shape[1])
    if height < 1 or width < 1:
        raise ValueError(f"frame has no pixels: shape {frame.shape}")
    if height > _LARGEST_SIDE or width > _LARGEST_SIDE:
        raise ValueError(f"frame too large: {width} x {height}; at most 65535 pixels a side")
    pixel_bytes = c.BYTES_PER_PIXEL[name]
    row_bytes = width * pixel_bytes
    # A dimension of length 1 is never stepped over, so its stride does not matter.
    if width > 1 and frame.strides[1] != pixel_bytes:
        raise ValueError(
            f"the pixels of a row must lie side by side ({pixel_bytes} bytes apart, not {frame.strides[1]}); "
            "pass np.ascontiguousarray(frame)"
        )
    if frame.ndim == 3 and pixel_bytes > 1 and frame.strides[2] != 1:
        raise ValueError(
            f"the channels of a pixel must be adjacent bytes (stride {frame.strides[2]}); pass np.ascontiguousarray(frame)"
        )
    stride = int(frame.strides[0]) if height > 1 else row_bytes
    if stride < row_bytes:
        raise ValueError(
            f"rows must run downwards without overlapping: row stride {stride} below the row's {row_bytes} bytes; "
            "pass np.ascontiguousarray(frame)"
        )
    if stride > _LARGEST_STRIDE:
        raise ValueError(f"frame too large: row stride {stride} exceeds 2**31 - 1 bytes")
    return c.Image(frame.ctypes.data, width, height, stride, c.FORMATS[name])
