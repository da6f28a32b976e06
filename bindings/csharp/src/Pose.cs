using System;
using System.Runtime.InteropServices;

namespace Ostrel
{
    /// <summary>A pinhole camera: focal lengths and principal point in pixels,
    /// distortion k1, k2, p1, p2, k3 (zeros for none).</summary>
    public sealed class Camera
    {
        public double Fx, Fy, Cx, Cy;
        public readonly double[] Distortion = new double[5];

        public Camera(double fx, double fy, double cx, double cy, params double[] distortion)
        {
            Fx = fx;
            Fy = fy;
            Cx = cx;
            Cy = cy;
            if (distortion.Length > 5)
                throw new ArgumentException("at most five distortion terms (k1, k2, p1, p2, k3)", "distortion");
            Array.Copy(distortion, Distortion, distortion.Length);
        }

        internal double[] Record()
        {
            double[] record = new double[NativeMethods.CameraRecordDoubles];
            record[0] = Fx;
            record[1] = Fy;
            record[2] = Cx;
            record[3] = Cy;
            Array.Copy(Distortion, 0, record, 4, 5);
            return record;
        }
    }

    /// <summary>One marker of a printed board: its id, the centre of its outer
    /// square and its outer side, in the board's plane (x right, y down as
    /// printed, from the page's top left corner) and the board's unit, as
    /// ostrel-marker --board writes them to board.json. Laid out as
    /// ostrel_board_marker.</summary>
    [StructLayout(LayoutKind.Explicit, Size = 32)]
    public struct BoardMarker
    {
        [FieldOffset(0)] public int Id;
        [FieldOffset(8)] public double X;
        [FieldOffset(16)] public double Y;
        [FieldOffset(24)] public double Side;

        public BoardMarker(int id, double x, double y, double side)
        {
            Id = id;
            X = x;
            Y = y;
            Side = side;
        }
    }

    /// <summary>A marker's pose: Rotation (row-major 3 x 3) and Translation map
    /// marker coordinates to camera coordinates (x right, y down, z forward;
    /// outer corner i at (-s/2, -s/2), (-s/2, +s/2), (+s/2, +s/2), (+s/2, -s/2)
    /// for i = 0..3, s the side given, in its unit).</summary>
    public sealed class Pose
    {
        public readonly double[] Rotation = new double[9];
        public readonly double[] Translation = new double[3];
        /// <summary>Root mean square over the eight corners, in pixels.</summary>
        public readonly double ReprojectionError;

        private Pose(double[] record)
        {
            Array.Copy(record, 0, Rotation, 0, 9);
            Array.Copy(record, 9, Translation, 0, 3);
            ReprojectionError = record[12];
        }

        /// <summary>The pose of a printed board (its layout, as board.json lists
        /// it) from every marker whose id is on it, or null when none fits. It
        /// maps board coordinates to camera coordinates: the board's point (x, y)
        /// lies at Rotation (x, y, 0) + Translation, in the board's unit.
        /// Markers with id -1 or an id the board does not hold are ignored;
        /// markers whose corners disagree with the rest (a marker read as an id
        /// the board places elsewhere) are left out, as ostrel_estimate_board_pose
        /// in detector.h says. A board with an id twice, a side not above 0 or a
        /// coordinate that is not a number throws ArgumentException.</summary>
        public static Pose EstimateBoard(Marker[] markers, BoardMarker[] board, Camera camera)
        {
            if (markers == null) throw new ArgumentNullException("markers");
            if (board == null) throw new ArgumentNullException("board");
            if (camera == null) throw new ArgumentNullException("camera");
            var records = new MarkerRecord[Math.Max(1, markers.Length)];
            for (int i = 0; i < markers.Length; ++i)
            {
                if (markers[i] == null) throw new ArgumentNullException("markers", "marker " + i + " is null");
                records[i] = markers[i].Record();
            }
            if (markers.Length == 0) records[0] = new Marker(new float[8], new float[8], 0).Record();
            double[] record = new double[NativeMethods.PoseRecordDoubles];
            int found = NativeMethods.ostrel_estimate_board_pose(records, markers.Length,
                                                                 board.Length > 0 ? board : new BoardMarker[1],
                                                                 board.Length, camera.Record(), record);
            return NativeMethods.Check(found, "ostrel_estimate_board_pose") == 1 ? new Pose(record) : null;
        }

        /// <summary>The pose of a board read by Files.ReadBoard; as
        /// EstimateBoard(markers, board.Markers, camera).</summary>
        public static Pose EstimateBoard(Marker[] markers, Board board, Camera camera)
        {
            if (board == null) throw new ArgumentNullException("board");
            return EstimateBoard(markers, board.Markers, camera);
        }

        /// <summary>The pose of marker seen by camera, side the printed ring's
        /// outer side; null when no pose fits the corners.</summary>
        public static Pose Estimate(Marker marker, Camera camera, double side)
        {
            if (marker == null) throw new ArgumentNullException("marker");
            if (camera == null) throw new ArgumentNullException("camera");
            double[] record = new double[NativeMethods.PoseRecordDoubles];
            MarkerRecord corners = marker.Record();
            int found = NativeMethods.ostrel_estimate_pose(ref corners, camera.Record(), side, record);
            return NativeMethods.Check(found, "ostrel_estimate_pose") == 1 ? new Pose(record) : null;
        }
    }
}
