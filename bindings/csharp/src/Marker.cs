namespace Ostrel
{
    /// <summary>A validated marker: sub-pixel corners in findPattern's order
    /// (counter-clockwise on the image, corner 0 by the dot, inner i beside
    /// outer i; the centre of pixel (x, y) is the point (x, y)), a score and the
    /// id printed in its inner square.</summary>
    public sealed class Marker
    {
        /// <summary>The ring's outer corners: x0, y0, x1, y1, x2, y2, x3, y3.</summary>
        public readonly float[] Outer;
        /// <summary>The matching inner corners, laid out as Outer.</summary>
        public readonly float[] Inner;
        /// <summary>0..1: how well the frame matches the printed marker here.</summary>
        public readonly float Score;
        /// <summary>The id its cells show, 0..NativeMethods.MarkerIds - 1 (0: the
        /// plain marker), or -1 when it is too small or blurred for its cells
        /// to be read.</summary>
        public readonly int Id;

        public Marker(float[] outer, float[] inner, float score) : this(outer, inner, score, -1)
        {
        }

        public Marker(float[] outer, float[] inner, float score, int id)
        {
            if (outer == null || outer.Length != 8)
                throw new System.ArgumentException("outer must hold 8 values", "outer");
            if (inner == null || inner.Length != 8)
                throw new System.ArgumentException("inner must hold 8 values", "inner");
            Outer = (float[])outer.Clone();
            Inner = (float[])inner.Clone();
            Score = score;
            Id = id;
        }

        internal static Marker FromRecord(MarkerRecord record)
        {
            return new Marker(record.Outer, record.Inner, record.Score, record.Id);
        }

        internal MarkerRecord Record()
        {
            return new MarkerRecord {Outer = (float[])Outer.Clone(), Inner = (float[])Inner.Clone(),
                                     Score = Score, Id = Id};
        }
    }

    /// <summary>Options of Detector.Detect; Defaults() gives the library's.</summary>
    public sealed class DetectOptions
    {
        /// <summary>Markers scoring below this (0..1) are not reported.</summary>
        public float MinScore;
        /// <summary>Work units one call may spend: n &gt; 0 at most n, 0 no limit, and a
        /// negative budget -n: n units per pixel of the frame (WorkPerPixel(n)). The default
        /// is ten units per pixel.</summary>
        public long WorkBudget;

        /// <summary>The work budget of n units per pixel of the frame.</summary>
        public static long WorkPerPixel(long n)
        {
            return -n;
        }

        public static DetectOptions Defaults()
        {
            OptionsRecord record;
            NativeMethods.ostrel_options_init(out record);
            return new DetectOptions {MinScore = record.MinScore, WorkBudget = record.WorkBudget};
        }

        internal OptionsRecord Record()
        {
            return new OptionsRecord {MinScore = MinScore, WorkBudget = WorkBudget};
        }
    }

    /// <summary>What a detector's last Detect call did.</summary>
    public struct DetectReport
    {
        /// <summary>The work budget ran out and the search stopped early.</summary>
        public readonly bool BudgetSpent;
        /// <summary>Candidate outlines examined.</summary>
        public readonly int Candidates;
        /// <summary>Markers that passed validation (may exceed the capacity).</summary>
        public readonly int Found;
        /// <summary>Work units spent.</summary>
        public readonly long Work;

        internal DetectReport(ReportRecord record)
        {
            BudgetSpent = record.BudgetSpent != 0;
            Candidates = record.Candidates;
            Found = record.Found;
            Work = record.Work;
        }
    }
}
