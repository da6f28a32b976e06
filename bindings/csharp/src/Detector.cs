using System;
using System.Runtime.InteropServices;

namespace Ostrel
{
    /// <summary>
    /// One ostrel_detector: finds the marker in frames of any size and layout,
    /// one after another, reusing its buffers. Create one per camera or per
    /// thread; distinct detectors run on distinct threads at the same time,
    /// and calls on one detector from several threads are taken in turn.
    /// Dispose frees it at once (the finaliser does otherwise).
    /// </summary>
    public sealed class Detector : IDisposable
    {
        /// <summary>How many markers Detect returns at most unless told otherwise.</summary>
        public const int DefaultCapacity = 16;
        // sizeof(ostrel_marker): one marker record.
        private const int MarkerRecordBytes = 72;

        private readonly DetectorHandle handle;
        private readonly object gate = new object();

        public Detector()
        {
            handle = NativeMethods.ostrel_detector_create();
            if (handle.IsInvalid)
            {
                handle.Dispose();
                throw new OutOfMemoryException("ostrel_detector_create: out of memory");
            }
        }

        /// <summary>findPattern's answer on a packed RGB frame (3 bytes a pixel,
        /// rows without padding): true with the eight outer and inner corners
        /// in outX and outY (8 values each), false when there is no marker
        /// (outX and outY untouched).</summary>
        public bool FindPattern(byte[] rgb, int width, int height, int[] outX, int[] outY)
        {
            long stride = (long)width * 3;
            return FindPattern(rgb, width, height, stride > int.MaxValue ? -1 : (int)stride, FrameFormat.Rgb8, outX,
                               outY);
        }

        /// <summary>findPattern's answer on a frame in any format whose rows
        /// start stride bytes apart (padding between rows is never read).</summary>
        public bool FindPattern(byte[] pixels, int width, int height, int stride, FrameFormat format, int[] outX,
                                int[] outY)
        {
            CheckFrame(pixels, width, height, stride, format);
            GCHandle pin = GCHandle.Alloc(pixels, GCHandleType.Pinned);
            try
            {
                return FindPattern(pin.AddrOfPinnedObject(), width, height, stride, format, outX, outY);
            }
            finally
            {
                pin.Free();
            }
        }

        /// <summary>As above for pixels in unmanaged memory (a native array, a
        /// texture's data): the caller vouches for (height - 1) x stride +
        /// width x bytes per pixel readable bytes.</summary>
        public bool FindPattern(IntPtr pixels, int width, int height, int stride, FrameFormat format, int[] outX,
                                int[] outY)
        {
            CheckCorners(outX, "outX");
            CheckCorners(outY, "outY");
            ImageRecord image = Record(pixels, width, height, stride, format);
            int found;
            lock (gate)
            {
                ThrowIfDisposed();
                found = NativeMethods.ostrel_find_pattern(handle, ref image, outX, outY);
            }
            return NativeMethods.Check(found, "ostrel_find_pattern") == 1;
        }

        /// <summary>Every validated marker in a packed RGB frame (3 bytes a
        /// pixel, rows without padding), best first, at most capacity of them;
        /// options null for the library's defaults. LastReport then says what
        /// the search did.</summary>
        public Marker[] Detect(byte[] rgb, int width, int height, DetectOptions options = null,
                               int capacity = DefaultCapacity)
        {
            long stride = (long)width * 3;
            return Detect(rgb, width, height, stride > int.MaxValue ? -1 : (int)stride, FrameFormat.Rgb8, options,
                          capacity);
        }

        /// <summary>Every validated marker in a frame in any format whose rows
        /// start stride bytes apart, as above.</summary>
        public Marker[] Detect(byte[] pixels, int width, int height, int stride, FrameFormat format,
                               DetectOptions options = null, int capacity = DefaultCapacity)
        {
            CheckFrame(pixels, width, height, stride, format);
            GCHandle pin = GCHandle.Alloc(pixels, GCHandleType.Pinned);
            try
            {
                return Detect(pin.AddrOfPinnedObject(), width, height, stride, format, options, capacity);
            }
            finally
            {
                pin.Free();
            }
        }

        /// <summary>As above for pixels in unmanaged memory (see FindPattern).</summary>
        public Marker[] Detect(IntPtr pixels, int width, int height, int stride, FrameFormat format,
                               DetectOptions options = null, int capacity = DefaultCapacity)
        {
            if (capacity < 0) throw new ArgumentOutOfRangeException("capacity", "capacity must not be negative");
            if ((long)capacity * MarkerRecordBytes > int.MaxValue)
                throw new ArgumentOutOfRangeException("capacity", "capacity too large");
            ImageRecord image = Record(pixels, width, height, stride, format);
            OptionsRecord record = (options ?? DetectOptions.Defaults()).Record();
            MarkerRecord[] markers = new MarkerRecord[Math.Max(capacity, 1)];
            int count;
            lock (gate)
            {
                ThrowIfDisposed();
                count = NativeMethods.ostrel_detect(handle, ref image, ref record, markers, capacity);
            }
            NativeMethods.Check(count, "ostrel_detect");
            Marker[] found = new Marker[count];
            for (int i = 0; i < count; ++i) found[i] = Marker.FromRecord(markers[i]);
            return found;
        }

        /// <summary>What the last Detect call did (all zero before the first).</summary>
        public DetectReport LastReport
        {
            get
            {
                ReportRecord report;
                lock (gate)
                {
                    ThrowIfDisposed();
                    NativeMethods.Check(NativeMethods.ostrel_detector_report(handle, out report),
                                        "ostrel_detector_report");
                }
                return new DetectReport(report);
            }
        }

        /// <summary>Bytes the detector holds now.</summary>
        public long Memory
        {
            get
            {
                lock (gate)
                {
                    ThrowIfDisposed();
                    return NativeMethods.ostrel_detector_memory(handle);
                }
            }
        }

        public bool IsDisposed
        {
            get { return handle.IsClosed; }
        }

        /// <summary>Frees the detector; later calls throw ObjectDisposedException.</summary>
        public void Dispose()
        {
            lock (gate)
            {
                handle.Dispose();
            }
        }

        private void ThrowIfDisposed()
        {
            if (handle.IsClosed) throw new ObjectDisposedException("Ostrel.Detector");
        }

        private static ImageRecord Record(IntPtr pixels, int width, int height, int stride, FrameFormat format)
        {
            if (pixels == IntPtr.Zero) throw new ArgumentNullException("pixels");
            return new ImageRecord {Pixels = pixels, Width = width, Height = height, Stride = stride,
                                    Format = (int)format};
        }

        private static void CheckCorners(int[] corners, string name)
        {
            if (corners == null) throw new ArgumentNullException(name);
            if (corners.Length < 8) throw new ArgumentException(name + " must hold 8 values", name);
        }

        // The library checks the sizes, stride and format itself; a managed
        // array must also hold every byte the frame's rows reach.
        private static void CheckFrame(byte[] pixels, int width, int height, int stride, FrameFormat format)
        {
            if (pixels == null) throw new ArgumentNullException("pixels");
            int pixelBytes = FrameFormats.BytesPerPixel(format);
            if (width < 1 || height < 1 || pixelBytes == 0 || stride < (long)width * pixelBytes) return;
            long reach = (long)(height - 1) * stride + (long)width * pixelBytes;
            if (pixels.LongLength < reach)
                throw new ArgumentException("the frame's " + height + " rows of " + stride + " bytes need " + reach +
                                            " bytes, but the array holds " + pixels.LongLength, "pixels");
        }
    }
}
