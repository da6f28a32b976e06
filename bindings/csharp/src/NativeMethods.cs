// The C interface of ostrel.h and detector.h, declared for P/Invoke.
//
// "ostrel" resolves to ostrel.dll on Windows; on Linux Mono maps it through
// Ostrel.dll.config to libostrel.so.0 (Unity finds libostrel.so among the
// project's plugins by itself). Every function uses the C calling convention.
using System;
using System.Runtime.InteropServices;
using Microsoft.Win32.SafeHandles;

// The tests check the records' layouts against the header's.
[assembly: System.Runtime.CompilerServices.InternalsVisibleTo("DetectorTests")]

namespace Ostrel
{
    /// <summary>The library's functions as it exports them. The three classic
    /// functions (initOstrel, findPattern, finishOstrel) share one process-wide
    /// state: call them from one thread at a time. The Detector class wraps
    /// the rest.</summary>
    public static class NativeMethods
    {
        public const string Library = "ostrel";

        /// <summary>Prepares the process-wide state for frames of width x height.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern void initOstrel(int width, int height);

        /// <summary>1 and eight x and y corners when a marker is found in the
        /// packed RGB frame, 0 otherwise (outputs untouched). outX and outY
        /// must hold 8 values each.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int findPattern([Out] int[] outX, [Out] int[] outY, [In] byte[] image, int width,
                                             int height);

        /// <summary>Releases the process-wide state.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern void finishOstrel();

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern DetectorHandle ostrel_detector_create();

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void ostrel_detector_destroy(IntPtr detector);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern long ostrel_detector_memory(DetectorHandle detector);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int ostrel_find_pattern(DetectorHandle detector, ref ImageRecord image,
                                                       [Out] int[] outX, [Out] int[] outY);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern IntPtr ostrel_error_string(int code);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void ostrel_options_init(out OptionsRecord options);

        // markers: capacity records.
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int ostrel_detect(DetectorHandle detector, ref ImageRecord image,
                                                 ref OptionsRecord options, [Out] MarkerRecord[] markers,
                                                 int capacity);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int ostrel_detector_report(DetectorHandle detector, out ReportRecord report);

        // camera: CameraRecordDoubles doubles; pose: PoseRecordDoubles doubles.
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int ostrel_estimate_pose(ref MarkerRecord marker, [In] double[] camera, double side,
                                                        [Out] double[] pose);

        // markers: count records; board: boardCount records.
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern int ostrel_estimate_board_pose([In] MarkerRecord[] markers, int count,
                                                              [In] BoardMarker[] board, int boardCount,
                                                              [In] double[] camera, [Out] double[] pose);

        /// <summary>The number of marker ids (OSTREL_MARKER_IDS): ids run from 0
        /// to MarkerIds - 1, id 0 the plain marker.</summary>
        public const int MarkerIds = 256;
        // ostrel_camera: fx, fy, cx, cy, distortion[5].
        internal const int CameraRecordDoubles = 9;
        // ostrel_pose: rotation[9], translation[3], reprojection_error.
        internal const int PoseRecordDoubles = 13;

        internal const int ErrorNoMemory = -5;

        /// <summary>The library's sentence for a result code.</summary>
        public static string ErrorText(int code)
        {
            return Marshal.PtrToStringAnsi(ostrel_error_string(code));
        }

        // Returns a non-negative result; throws for an error code.
        internal static int Check(int result, string call)
        {
            if (result >= 0) return result;
            string text = call + ": " + ErrorText(result) + " (code " + result + ")";
            if (result == ErrorNoMemory) throw new OutOfMemoryException(text);
            throw new ArgumentException(text);
        }
    }

    // ostrel_image.
    [StructLayout(LayoutKind.Sequential)]
    internal struct ImageRecord
    {
        public IntPtr Pixels;
        public int Width;
        public int Height;
        public int Stride;
        public int Format;
    }

    // ostrel_options: the 64-bit field lies 8-aligned in every ABI the DLL and
    // the shared library are built for (Windows x86 and x64, Linux x86-64).
    [StructLayout(LayoutKind.Explicit, Size = 16)]
    internal struct OptionsRecord
    {
        [FieldOffset(0)] public float MinScore;
        [FieldOffset(8)] public long WorkBudget;
    }

    // ostrel_marker: outer[4][2], inner[4][2] and score as floats, then the
    // id: 72 bytes, the score at byte 64 and the id at 68 on every ABI.
    [StructLayout(LayoutKind.Sequential)]
    internal struct MarkerRecord
    {
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 8)] public float[] Outer;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 8)] public float[] Inner;
        public float Score;
        public int Id;
    }

    // ostrel_detect_report, laid out as OptionsRecord is.
    [StructLayout(LayoutKind.Explicit, Size = 24)]
    internal struct ReportRecord
    {
        [FieldOffset(0)] public int BudgetSpent;
        [FieldOffset(4)] public int Candidates;
        [FieldOffset(8)] public int Found;
        [FieldOffset(16)] public long Work;
    }

    // Owns one ostrel_detector; the runtime destroys it exactly once, from
    // Dispose or the finaliser, and never while a call is using it.
    internal sealed class DetectorHandle : SafeHandleZeroOrMinusOneIsInvalid
    {
        private DetectorHandle() : base(true) {}

        protected override bool ReleaseHandle()
        {
            NativeMethods.ostrel_detector_destroy(handle);
            return true;
        }
    }
}
